#pragma once

#include "core/settings_values.h"

#include <string>
#include <vector>

// Every built-in value of the settings, in one place.

// A first start, without a settings file.
const SettingsValues& NoFileDefaults();

// A key missing from an existing settings file (or not readable as a number
// of its kind). Three of these differ from the first-start values: frame
// length 16384, window "Blackman-Harris", threshold factor 0.02, which are the
// power density spectrum estimator's preset.
const SettingsValues& MissingKeyDefaults();

// The algorithm dialog's presets, one per estimator, in the order the dialog
// lists the estimators. "Default Settings" of that dialog loads the
// first-start estimator's preset, which equals the first-start values.
const std::vector<AlgorithmValues>& AlgorithmPresets();

// The preset of the estimator named `algorithm`, or nullptr for an unknown
// name.
const AlgorithmValues* FindAlgorithmPreset(const std::string& algorithm);
