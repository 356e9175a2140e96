#pragma once

#include "analysis/fundamental_strategy.h"

#include <vector>

// The period first, then the pitch to a fraction of a cent.
//
// 1. Period: the frame without its mean and rumble (a high-pass an octave
//    under minFrequency: a DC offset would lift the difference function
//    below above zero everywhere and leave it without peaks), then the
//    normalised square difference of the frame with itself
//    delayed by each lag (an autocorrelation over a fixed half-frame window,
//    divided by the energy of the two stretches compared, so 1 means "repeats
//    exactly" at every lag and no taper favours short lags). Of its peaks
//    (the highest point between each rise above zero and the next fall below
//    it, interpolated), the shortest lag whose peak reaches kPeakShare of the
//    highest is the period: the doubled period of a steady tone is nearly as
//    high and must not win, while a weak or missing fundamental still gives
//    the true period. Peaks below thresholdFactor (a share of the lag-0
//    value 1) do not count.
// 2. Octave: the shortest period is not always the note's. A weak
//    fundamental leaves the half period repeating nearly as well as the
//    period. So when the frame repeats about as well at twice the period
//    found, the series of half the frequency is fitted with twice the
//    harmonics, its even ones being exactly the series found. It is the note
//    when its odd harmonics explain more of the frame's energy than noise
//    would with as many more free parameters, and its fundamental is a line
//    of its own that moves with its series (it peaks within 0.08 of a bin
//    of where the double period and the line of the second harmonic put
//    it, or ten cents where that is wider and the series has an odd
//    overtone too, as a sampled instrument's detuned layer may; mains hum a
//    hertz or two beside a note's sub-octave does not, nor does energy
//    spread over a band, which has no sharp peak),
//    no more than 30 dB under its strongest harmonic. A fundamental 25 dB under its
//    octave is still the note; a frame with nothing at half the frequency keeps its period. The
//    other way round, an organ's quint rank a fifth above the pressed note makes the wave repeat
//    only at twice the note's period: when the series found has no fundamental (40 dB under its
//    strongest harmonic) and its odd harmonics hold under a fifth of its energy, the series of the
//    half period is the note. And a period below minFrequency is no note, unless it is such a rank
//    (a sub-octave under the floor) beside a note in the range, which is then named; a drawbar's
//    sub-octave, a pure line with no odd overtones, counts as one up to the strength of the series
//    it sounds beside (it then leaves the half period hardly repeating at all).
//    After frames that named a note (GetFundamentalAfter), a move an octave
//    under it needs the lower series beyond the doubts a lone frame is given
//    the benefit of: its fundamental's line where a harmonic of the series
//    would move it, with no room for vibrato or a detuned layer, and no lone
//    line weak enough to be a rank beside the note. That holds both where
//    the double period is tried and where the period search itself went an
//    octave under the note (the half period then stays the note unless the
//    lower series passes, or has no fundamental and odd harmonics that
//    explain more than noise: a tone of its own). A period search landing
//    on three or more of the note's periods keeps the note's own while its
//    peak lies within 0.05 of the one found; where it does not, the search
//    runs again behind a two-pole high-pass an octave under the note, and
//    the note stays if the frame repeats there at its period as well as at
//    any (hum the note has decayed under). The series found, when it is the
//    note, goes up an octave as a quint rank only with its fundamental 50 dB
//    under its strongest harmonic, not 40 (a hall may cancel it for a
//    frame). So mains hum beside a decaying note takes no single frame an
//    octave or more down, while a new note an octave, a twelfth or two
//    octaves from the last one, or far under one still ringing, which
//    repeats at none of these as a held note does, is read at once.
// 3. Pitch: the frequency whose first harmonics (up to kMaxHarmonics below
//    0.45 samplingFrequency) best explain the whole frame, weighted with the
//    analysis window, in the least-squares sense, found by a few parabolic
//    steps around the period's frequency. The model holds each harmonic as
//    cosine and sine exactly, so few periods in the frame, a strong mirror
//    image at low frequencies or a missing fundamental do not bias it; the
//    window keeps the partials above the fitted ones out (Blackman-Harris,
//    the preset, keeps them out best: within a tenth of a cent with four
//    harmonics fitted where Hanning needs ten).
//
// A note outside minFrequency ... maxFrequency gives kNoFundamental: a tone
// above the range is no note rather than an octave of itself. A minFrequency
// of 0 or below gives kNoFundamental; a maxFrequency of 0 or below sets no
// upper limit. The low-pass pre-filter (lpCutoffFrequency) applies to the
// period search only, where it weakens upper partials that could pose as the
// period; the fit uses the frame less its mean (its constant term takes the
// rest of an offset), weighted with the window (an unknown window name
// weights all samples alike).
class FundamentalHarmonicFit : public FundamentalStrategy
{
public:
    // How close to the highest peak a shorter period's peak must come.
    static constexpr double kPeakShare = 0.95;
    static constexpr int kMaxHarmonics = 4;

    double GetFundamental(const std::vector<double>& frame, const std::string& window,
                          double samplingFrequency, double thresholdFactor, double minFrequency,
                          double maxFrequency, double lpCutoffFrequency) const override;
    double GetFundamentalAfter(double previous, const std::vector<double>& frame,
                               const std::string& window, double samplingFrequency,
                               double thresholdFactor, double minFrequency, double maxFrequency,
                               double lpCutoffFrequency) const override;
};

// The normalised square difference function of x for lags 0 ... N / 2 over a
// window of N / 2 samples: 2 r(t) / m(t), with r the sum of x[j] x[j + t] and
// m the sum of x[j]^2 + x[j + t]^2 over j < N / 2; 0 where m is 0. N must be
// a power of two of at least 2; for any other length the result is empty.
std::vector<double> NormalisedSquareDifference(const std::vector<double>& x);
// The same into the caller's vector (resized, its memory kept); nsdf must be
// another vector than x.
void NormalisedSquareDifference(const std::vector<double>& x, std::vector<double>& nsdf);
