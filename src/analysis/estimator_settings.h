#pragma once

#include <string>

// The six values that choose and tune an estimator for one frame. The live
// measurement reads them afresh for every frame, so a change in the
// algorithm dialog acts at once.
struct EstimatorSettings
{
    std::string algorithm;
    std::string window;
    double thresholdFactor = 0.0;
    double minFrequency = 0.0;
    double maxFrequency = 0.0;
    double lpCutoffFrequency = 0.0;
};
