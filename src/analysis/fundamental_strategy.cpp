#include "analysis/fundamental_strategy.h"

#include "analysis/fft.h"

#include <cmath>

bool FundamentalStrategy::CanAnalyse(const std::vector<double>& frame, double samplingFrequency,
                                     double thresholdFactor, double minFrequency,
                                     double maxFrequency)
{
    if (!IsPowerOfTwo(frame.size()))
    {
        return false;
    }
    if (!std::isfinite(samplingFrequency) || samplingFrequency <= 0.0)
    {
        return false;
    }
    if (std::isnan(thresholdFactor) || std::isnan(minFrequency) || std::isnan(maxFrequency))
    {
        return false;
    }
    for (const double sample : frame)
    {
        if (!std::isfinite(sample))
        {
            return false;
        }
    }
    return true;
}

double FundamentalStrategy::CheckedResult(double frequency)
{
    return std::isfinite(frequency) && frequency > 0.0 ? frequency : kNoFundamental;
}
