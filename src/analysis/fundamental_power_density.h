#pragma once

#include "analysis/fundamental_strategy.h"

// Takes the lowest-frequency peak of the frame's power density spectrum that
// reaches thresholdFactor times the spectrum's largest value (bins below
// N / 2), refined by parabolic interpolation between bins. The spectrum is
// the transform of the frame's autocorrelation, i.e. |W[k]|^2 / N^2 for the
// windowed frame W.
//
// Peaks are detected over the whole lower half of the spectrum, so the
// threshold and the peak test do not depend on the search range; of those
// peaks the lowest whose interpolated frequency lies in
// [minFrequency, maxFrequency] is the result.
class FundamentalPowerDensitySpectrum : public FundamentalStrategy
{
public:
    double GetFundamental(const std::vector<double>& frame, const std::string& window,
                          double samplingFrequency, double thresholdFactor, double minFrequency,
                          double maxFrequency, double lpCutoffFrequency) const override;
};
