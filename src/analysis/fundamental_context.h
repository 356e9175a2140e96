#pragma once

#include <string>
#include <vector>

// Runs the estimator selected by name on one frame. Typical use, once per
// analysed frame:
//
//     const double hz = FundamentalContext(frame, samplingFrequency)
//                           .GetFundamental(algorithm, window, thresholdFactor,
//                                           minFrequency, maxFrequency, lpCutoffFrequency);
//
// The result is a frequency in Hz, or FundamentalStrategy::kNoFundamental
// (-1) when there is none. See FundamentalStrategy for the parameters and
// FundamentalFactory for the names.
//
// A new estimator is created for every call, so a changed algorithm or
// parameter takes effect with the next frame and nothing carries over from
// one frame to the next but what the caller passes (the last frame's
// fundamental, GetFundamentalAfter). The context keeps a reference to the frame, which
// must outlive it; binding a temporary frame is refused at compile time.
class FundamentalContext
{
public:
    FundamentalContext(const std::vector<double>& frame, double samplingFrequency);
    FundamentalContext(const std::vector<double>&& frame, double samplingFrequency) = delete;

    double GetFundamental(std::string algorithm, std::string window, double thresholdFactor,
                          double minFrequency, double maxFrequency, double lpCutoffFrequency) const;
    // The same for a frame that follows one whose fundamental was
    // `previous` Hz (FundamentalStrategy::GetFundamentalAfter).
    double GetFundamentalAfter(double previous, std::string algorithm, std::string window,
                               double thresholdFactor, double minFrequency, double maxFrequency,
                               double lpCutoffFrequency) const;

private:
    const std::vector<double>& m_samples;
    double m_samplingFrequency;
};
