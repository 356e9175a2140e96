#pragma once

#include "core/settings_values.h"

#include <wx/thread.h>

// The one settings record of the process: the fields of SettingsValues,
// spelled like their INI keys. Everything is written on the
// GUI thread only, and a measurement works on copies made there. Writes of
// the algorithm fields and reads of the six estimator fields (TuningAlgo,
// Window, ThresholdFactor, MinFrequency, MaxFrequency, LPCutoffFrequency)
// still hold m_mutex, so no other thread ever sees them half-written. The
// functions below take it themselves.
class AppSettings : public SettingsValues
{
public:
    static AppSettings& Instance();

    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // All fields at once (loading, first-start defaults).
    void Assign(const SettingsValues& values);
    // The nine algorithm fields at once (the algorithm dialog).
    void AssignAlgorithm(const AlgorithmValues& values);
    // The six estimator fields as they are now, from one moment.
    EstimatorSettings CurrentEstimator() const;

    mutable wxMutex m_mutex;

private:
    AppSettings() = default;
};
