#pragma once

#include "core/settings_values.h"

#include <string>
#include <vector>

// Reading and writing the settings as the INI file "Quintavo.ini".

// The file's name inside the settings directory.
inline constexpr const char* kSettingsFileName = "Quintavo.ini";

// The settings directory: "Quintavo" below the user's configuration
// directory ($XDG_CONFIG_HOME, else ~/.config), with a trailing separator.
// It is created when missing. A "Quintavo.ini" left directly in the
// configuration directory by older versions is removed.
std::string GetSettingsDirectory();

// Whether the settings directory `dir` (with its trailing separator) can
// take the settings: it is a directory and a new file can be made in it.
// False when a file took its name, it could not be made, or it is read-only.
// A full disk may only show when the settings are saved.
bool CanKeepSettingsIn(const std::string& dir);

// All values from the file at `path`, or the first-start defaults when there
// is no such file. Keys that are missing or not a value of the right kind in
// full get their own defaults (MissingKeyDefaults). A section given twice
// counts as one, lines that are no usable entry are skipped, and nothing is
// reported on stderr. Numbers typed with a decimal comma and switches typed
// as words read as meant (ParseFileNumber, ParseSwitch).
SettingsValues LoadSettingsFile(const std::string& path);

struct LoadedSettings
{
    SettingsValues values;
    // The keys whose value in the file could not be read or could not be
    // used, each once; their defaults took their places.
    std::vector<std::string> replaced;
};

// LoadSettingsFile, with every value that no analysis can be run with
// (CheckSettings) or that was no value of its kind replaced by its default
// and named, so that a bad value is neither kept nor lost silently.
LoadedSettings LoadUsableSettings(const std::string& path);

// Writes all twelve fields of the older sections to `path`, and each newer
// section ([AudioSettings], [InstrumentSettings]) when any of its values
// differs from its default. The new text goes to a
// temporary file in the same directory that then replaces the old file in one rename, so a failed
// save (full disk, crash, no write permission) leaves the previous file as it was. Returns false
// when nothing was replaced.
bool SaveSettingsFile(const std::string& path, const SettingsValues& settings);
