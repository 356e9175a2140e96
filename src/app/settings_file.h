#pragma once

#include <string>

class AppSettings;

// Reading and writing the settings record as the INI file "Quintavo.ini".

// The settings directory: "Quintavo" below the user's configuration
// directory ($XDG_CONFIG_HOME, else ~/.config), with a trailing separator.
// It is created when missing. A "Quintavo.ini" left directly in the
// configuration directory by older versions is removed.
std::string GetSettingsDirectory();

// Fills `settings` with the values used when there is no settings file.
void ApplyNoFileDefaults(AppSettings& settings);

// Fills all twelve fields from the file at `path`, or the no-file defaults
// when there is no such file. Keys that are missing or not a number of the
// right kind in full get their own defaults.
void LoadSettingsFile(const std::string& path, AppSettings& settings);

// Writes all twelve fields to `path`. The new text goes to a temporary file
// in the same directory that then replaces the old file in one rename, so a
// failed save (full disk, crash, no write permission) leaves the previous
// file as it was. Returns false when nothing was replaced.
bool SaveSettingsFile(const std::string& path, const AppSettings& settings);
