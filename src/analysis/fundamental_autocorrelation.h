#pragma once

#include "analysis/fundamental_strategy.h"

// Takes the strongest peak of the frame's autocorrelation within the lags
// that correspond to the search range (trunc(samplingFrequency /
// maxFrequency) ... trunc(samplingFrequency / minFrequency)) among those
// reaching thresholdFactor times the lag-0 value; the result is
// samplingFrequency over the interpolated lag.
//
// Lags end at N / 2 at the latest: beyond that a circular autocorrelation
// only mirrors shorter lags. A maxFrequency of 0 or below starts the range at
// lag 0; a minFrequency of 0 or below leaves it empty (result
// kNoFundamental).
class FundamentalAutocorrelation : public FundamentalStrategy
{
public:
    double GetFundamental(const std::vector<double>& frame, const std::string& window,
                          double samplingFrequency, double thresholdFactor, double minFrequency,
                          double maxFrequency, double lpCutoffFrequency) const override;
};
