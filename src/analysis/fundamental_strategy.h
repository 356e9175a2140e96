#pragma once

#include <string>
#include <vector>

// One fundamental-frequency estimator. Implementations keep no state between
// calls, so one object may analyse any number of frames; what a frame's
// predecessors said comes in as an argument (GetFundamentalAfter), so the
// result is the same for the same sequence of frames.
//
// GetFundamental's arguments, all in Hz except where noted:
// - frame: N samples in time order; N must be a power of two (the settings
//   offer 1024 ... 65536). Any other length, an empty frame, or a frame
//   holding NaN or infinity gives kNoFundamental at once.
// - window: an analysis window name (AnalysisNames::kWindowNames); unknown
//   names select the rectangular window.
// - samplingFrequency: must be finite and > 0, else kNoFundamental.
// - thresholdFactor: the fraction (0 <= factor < 1 in the dialog) of the
//   estimator's reference value that a peak must reach.
// - minFrequency, maxFrequency: the search range for the fundamental.
// - lpCutoffFrequency: cut-off of the low-pass pre-filter; a value outside
//   (0, samplingFrequency / 2) leaves the frame unfiltered.
// A NaN threshold factor or limit gives kNoFundamental; otherwise the result
// is a finite frequency > 0 or kNoFundamental, whatever the values.
class FundamentalStrategy
{
public:
    // The result when no fundamental is found.
    static constexpr double kNoFundamental = -1.0;

    virtual ~FundamentalStrategy() = default;

    virtual double GetFundamental(const std::vector<double>& frame, const std::string& window,
                                  double samplingFrequency, double thresholdFactor,
                                  double minFrequency, double maxFrequency,
                                  double lpCutoffFrequency) const = 0;

    // The same for a frame that follows, in one stream of sound, a frame
    // whose fundamental was `previous` Hz (kNoFundamental, or any value not
    // above 0, for none: the first frame, one after silence or after a
    // frame without a note). An estimator whose decision can weigh the
    // note that sounded (an octave away from it needs more evidence than
    // staying) does so; the others give what GetFundamental gives.
    virtual double GetFundamentalAfter(double previous, const std::vector<double>& frame,
                                       const std::string& window, double samplingFrequency,
                                       double thresholdFactor, double minFrequency,
                                       double maxFrequency, double lpCutoffFrequency) const
    {
        static_cast<void>(previous);
        return GetFundamental(frame, window, samplingFrequency, thresholdFactor, minFrequency,
                              maxFrequency, lpCutoffFrequency);
    }

protected:
    FundamentalStrategy() = default;
    FundamentalStrategy(const FundamentalStrategy&) = default;
    FundamentalStrategy& operator=(const FundamentalStrategy&) = default;

    // The checks every estimator makes before touching the frame: a length
    // the transform accepts, only finite samples, a usable sampling
    // frequency and no NaN among the threshold factor and the limits.
    static bool CanAnalyse(const std::vector<double>& frame, double samplingFrequency,
                           double thresholdFactor, double minFrequency, double maxFrequency);

    // frequency when it is finite and positive, else kNoFundamental, so that
    // overflow inside the analysis of extreme (but finite) samples never
    // reaches the tuner as a number.
    static double CheckedResult(double frequency);
};
