#pragma once

#include <array>
#include <vector>

// What a strobe shows of one frame: for each of its bands (the target's
// fundamental, second and fourth harmonic, like the rings of a mechanical
// strobe disc) the phase of the input against a reference oscillator at that
// harmonic. In tune, every phase stands still; off by Δf hertz, band k turns
// at k·Δf turns a second, in the direction of the error.
struct StrobeBands
{
    static constexpr int kCount = 3;
    static constexpr std::array<int, kCount> kHarmonics{1, 2, 4};

    // False without a target, or when the input is too quiet: the pattern
    // stands where it was, greyed.
    bool valid = false;
    double targetHz = 0.0;
    // Phase of each band in turns (0 <= phase < 1) at `atSeconds`.
    std::array<double, kCount> phase{};
    // Each band's amplitude against the strongest band's (0..1): a harmonic
    // the instrument lacks shows as a faint ring.
    std::array<double, kCount> strength{};
    // The fundamental's drift in turns a second (the frequency error in Hz),
    // from the phase moved since the last frame; band k drifts k times as
    // fast. Lets a view move the pattern between two frames.
    double driftHz = 0.0;
    // The time the phases belong to (the middle of the frame) on the
    // stream's sample clock, in seconds.
    double atSeconds = 0.0;
};

// The signal side of a strobe. Each frame is mixed down against the target
// and its harmonics on a clock that runs on across frames (the stream's
// sample count), and low-pass filtered by a Hann-weighted average over the
// frame; the phase of what is left is the band's position. The drift comes
// from the phase difference between frames, unwrapped around the estimated
// frequency's error, so it is as precise as the phase itself.
//
// Allocates only when the frame length changes. One meter follows one
// stream of frames.
class StrobeMeter
{
public:
    // `endSample`: the stream's sample count at the frame's end, so frame
    // k's phase and frame k+1's are on one clock. `estimatedHz` (<= 0 for
    // none) only resolves how many whole turns passed between two frames.
    StrobeBands Measure(const std::vector<double>& frame, long long endSample,
                        double samplingFrequency, double targetHz, double estimatedHz);
    // The input fell silent or the stream started afresh: the next frame
    // starts a new drift.
    void Reset() { m_last = StrobeBands(); }

private:
    std::vector<double> m_window;
    StrobeBands m_last;
};
