#pragma once

#include "core/settings_values.h"

#include <string>
#include <vector>

// Every key of the settings file, section by section, with all the program
// does with it: read it from the file's text, write it back, say why its
// value cannot be used, and put another record's value in its place.
// Loading, saving, the check and the reset all walk this one table, so a key
// or a whole section cannot be known to one of them and forgotten by another.

struct SettingKey
{
    // The INI key without its section ("HoldSeconds").
    const char* name;
    // Reads the file's text into the field; false when the text is no value
    // of the key's kind (the field is then left alone).
    bool (*read)(const std::string& text, SettingsValues& values);
    // The field's text as the file stores it.
    std::string (*write)(const SettingsValues& values);
    // Why no analysis can be run with the field's value, starting with the
    // value as written; empty when it is usable.
    std::string (*problem)(const SettingsValues& values);
    // Copies the field from `from` into `to`.
    void (*copy)(const SettingsValues& from, SettingsValues& to);
};

struct SettingSection
{
    // "TunerSettings", without brackets.
    const char* name;
    // False when the section is left out of the file: the newer section while
    // it holds only its defaults, so a file of the older sections stays
    // exactly what older versions wrote and read.
    bool (*isWritten)(const SettingsValues& values);
    std::vector<SettingKey> keys;
};

// The sections in the order the file holds them, each with its keys in that
// order: [TunerSettings], [AlgorithmSettings], [AudioSettings],
// [InstrumentSettings], [TemperamentSettings].
const std::vector<SettingSection>& SettingSections();

// The key of that name in any section, or nullptr.
const SettingKey* FindSettingKey(const std::string& name);
