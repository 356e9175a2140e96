#pragma once

#include "analysis/fundamental_strategy.h"

// Real cepstrum (inverse transform of the log magnitude spectrum): takes the
// strongest cepstral peak, among those reaching thresholdFactor times the
// largest value of quefrencies below N / 2, whose quefrency lies strictly
// between samplingFrequency / maxFrequency and samplingFrequency /
// minFrequency samples; the result is samplingFrequency over the
// interpolated quefrency.
//
// A maxFrequency of 0 or below leaves no quefrency inside that window
// (result kNoFundamental); a minFrequency of 0 removes its upper end. A frame with an
// exactly zero spectral bin has no finite cepstrum and gives kNoFundamental.
class FundamentalCepstrum : public FundamentalStrategy
{
public:
    double GetFundamental(const std::vector<double>& frame, const std::string& window,
                          double samplingFrequency, double thresholdFactor, double minFrequency,
                          double maxFrequency, double lpCutoffFrequency) const override;
};
