#pragma once

#include "core/settings_values.h"
#include "tuning/scala_file.h"

#include <wx/string.h>

#include <memory>
#include <string>

class Tuner;
struct TuningTable;

// From the settings to the tuner: the three classic systems of
// [TunerSettings], or a temperament, the stretched equal temperament or a
// Scala scale of [TemperamentSettings], with the Scala files read from disk.

// What reading a Scala scale and its keyboard mapping gave.
struct ScalaLoad
{
    // None when a file could not be used.
    std::shared_ptr<const TuningTable> table;
    // The file at fault: it could not be read at all (`unreadable`: missing,
    // not a regular file, too large) or its text was refused (`error`).
    std::string file;
    bool unreadable = false;
    ScalaError error;
};

// Reads the scale at `scalaFile` and, unless `mappingFile` is empty, the
// keyboard mapping at `mappingFile`.
ScalaLoad LoadScalaFiles(const std::string& scalaFile, const std::string& mappingFile);

// Reads the settings' Scala files into LoadedScale when "Scala Scale" is the
// temperament (else leaves none). What went wrong, if anything, is returned;
// the tuner then uses equal temperament.
ScalaLoad LoadSettingsScale(SettingsValues& values);

// Why a load failed, in English for the analyser ("scale.scl: line 3: ...",
// "cannot read scale.scl"), and in the user's language for the window;
// empty when it did not.
std::string ScalaLoadProblem(const ScalaLoad& load);
wxString ShownScalaLoadProblem(const ScalaLoad& load);

// The tuner the settings describe, its table built. A Scala scale that was
// not loaded, and any name no tuner has, give equal temperament.
std::unique_ptr<Tuner> MakeTuner(const SettingsValues& values);

// The tuning system as the status bar names it, in the user's language: the
// temperament, or the system of TuningMode; a Scala scale with its file's
// name.
wxString ShownTuningSystem(const SettingsValues& values);
