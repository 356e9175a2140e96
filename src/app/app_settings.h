#pragma once

#include <wx/thread.h>

#include <cstdint>
#include <string>

// The one settings record of the process. Fields are spelled like their INI
// keys. Everything is written on the GUI thread only; the processing thread
// reads the six estimator fields (TuningAlgo, Window, ThresholdFactor,
// MinFrequency, MaxFrequency, LPCutoffFrequency) once per frame, so every
// write of those and that read hold m_mutex.
class AppSettings
{
public:
    static AppSettings& Instance();

    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    double TuningBasisFrequency = 0.0;
    std::string TuningMode;
    std::string KeyNote;
    double SamplingFrequency = 0.0;
    std::int32_t NumPointsPerFrame = 0;
    double LevelThreshold = 0.0;
    std::string Window;
    double ThresholdFactor = 0.0;
    double MinFrequency = 0.0;
    double MaxFrequency = 0.0;
    std::string TuningAlgo;
    double LPCutoffFrequency = 0.0;

    wxMutex m_mutex;

private:
    AppSettings() = default;
};
