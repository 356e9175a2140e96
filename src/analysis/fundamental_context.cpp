#include "analysis/fundamental_context.h"

#include "analysis/fundamental_factory.h"

#include <utility>

FundamentalContext::FundamentalContext(const std::vector<double>& frame, double samplingFrequency)
    : m_samples(frame), m_samplingFrequency(samplingFrequency)
{
}

double FundamentalContext::GetFundamental(std::string algorithm, std::string window,
                                          double thresholdFactor, double minFrequency,
                                          double maxFrequency, double lpCutoffFrequency) const
{
    // A frame that follows none: every estimator reads it as its
    // GetFundamental does.
    return GetFundamentalAfter(FundamentalStrategy::kNoFundamental, std::move(algorithm),
                               std::move(window), thresholdFactor, minFrequency, maxFrequency,
                               lpCutoffFrequency);
}

double FundamentalContext::GetFundamentalAfter(double previous, std::string algorithm,
                                               std::string window, double thresholdFactor,
                                               double minFrequency, double maxFrequency,
                                               double lpCutoffFrequency) const
{
    const FundamentalFactory factory{};
    const auto strategy = factory.CreateStrategy(algorithm);
    return strategy->GetFundamentalAfter(previous, m_samples, window, m_samplingFrequency,
                                         thresholdFactor, minFrequency, maxFrequency,
                                         lpCutoffFrequency);
}
