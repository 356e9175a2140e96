#pragma once

#include "analysis/string_set_estimator.h"

#include <array>
#include <cstddef>
#include <vector>

// One string of a strum as the views show it.
struct StrumString
{
    // The string sounds in the latest reading.
    bool sounding = false;
    // It does not sound now, but did within the hold time: the values are
    // its last good reading.
    bool held = false;
    // Its first partial in Hz, and the cents from the string's target; 0
    // while it neither sounds nor is held.
    double frequencyHz = 0.0;
    double cents = 0.0;

    bool operator==(const StrumString& other) const
    {
        return sounding == other.sounding && held == other.held &&
               frequencyHz == other.frequencyHz && cents == other.cents;
    }
};

// Every string of the instrument at once. A fixed array, so that the
// reading the measuring thread hands over is copied without allocating.
struct StrumReading
{
    static constexpr std::size_t kMaxStrings = 12;

    std::array<StrumString, kMaxStrings> strings{};
    // How many strings the instrument has; 0 when no strum is measured.
    std::size_t count = 0;

    bool operator==(const StrumReading& other) const
    {
        return count == other.count && strings == other.strings;
    }
};

// Reads every string of a strum from a stream of frames: keeps the last
// kFrameLength samples (a strum needs long frames to part strings whose
// partials lie a few cents apart), reads them with StringSetEstimator at
// most once per `intervalSeconds` of audio, and holds each string's last
// good reading for `holdSeconds` after it stops sounding, so a strum that
// decays string by string can still be read.
//
// A string is shown sounding only once it has been read sounding in
// readings spanning kConfirmSeconds: a string that was never struck is lit
// now and then, for a reading, by another string's partials that stray
// near its own, while a struck string sounds on from one reading to the
// next. Once shown, a string that drops out for a reading or a few (covered
// by another string's partials) is shown again at once, without a new
// confirmation, while it was last shown within kRelightSeconds. A string
// whose reading lies within kCoveredCents of a partial of a lower string
// that sounds in the same reading (the B on the low E's third, the high E
// on the A's third, in a guitar near its tuning) needs the longer
// kCoveredConfirmSeconds: that partial is what lights an unstruck string,
// often for two readings running.
//
// Frames may overlap: each frame's end sample on the stream's clock says
// which of its samples are new. A gap in that clock (lost samples, a new
// stream) starts the collection afresh. Everything is allocated by the
// constructor; Next allocates nothing.
class StrumTracker
{
public:
    static constexpr std::size_t kFrameLength = 16384;
    // Two readings at the view's ten a second; a little under 0.1 s, so
    // that readings whose clocks are a rounded sample short still count.
    static constexpr double kConfirmSeconds = 0.09;
    // A few readings' dropout at ten a second, and still one missed reading
    // where the readings come a whole frame (0.37 s) apart, as in a file
    // read with a long hop.
    static constexpr double kRelightSeconds = 0.8;
    // Three readings at ten a second.
    static constexpr double kCoveredConfirmSeconds = 0.19;
    static constexpr double kCoveredCents = 20.0;

    // `targetsHz`: the strings' targets in list order (at most
    // StrumReading::kMaxStrings are read). Strings with the same target (a
    // 12-string's unison pairs) cannot be told apart by their sound and get
    // the same reading.
    StrumTracker(std::vector<double> targetsHz, double holdSeconds, double intervalSeconds);

    // Takes a frame whose last sample is number `endSample` of the stream.
    // `loudEnough`: the input level reaches the threshold; a quieter frame
    // reads every string silent (and held ones stay held). Returns the
    // reading after this frame.
    const StrumReading& Next(const std::vector<double>& frame, long long endSample,
                             double samplingFrequency, bool loudEnough);

    const StrumReading& Current() const { return m_reading; }
    // Forgets the samples and readings, as when the input starts anew.
    void Reset();

private:
    void Append(const std::vector<double>& frame, long long endSample);
    void Estimate(double samplingFrequency, double now);
    void Silence(double now);
    // String `s` does not sound at `now`: held while its last good reading
    // is recent enough, otherwise cleared.
    void Fade(std::size_t s, double now);
    // String `s` is read sounding at `now`: whether it is shown so.
    // `covered`: its reading lies on a lower sounding string's partial.
    bool Confirmed(std::size_t s, double now, bool covered);
    // Whether target `t`'s reading lies within kCoveredCents of a partial
    // (the second and up) of another target's sounding reading.
    bool Covered(const std::vector<StringPitch>& pitches, std::size_t t) const;
    // Forgets when strings were read and shown sounding, as when the
    // readings no longer follow each other.
    void ForgetRuns();

    std::vector<double> m_targets;       // the distinct targets read
    std::vector<std::size_t> m_targetOf; // each string's index into m_targets
    double m_holdSeconds;
    double m_intervalSeconds;
    StringSetEstimator m_estimator;
    std::vector<double> m_ring;
    std::size_t m_write = 0;
    std::size_t m_filled = 0;
    long long m_lastEnd = -1;
    double m_lastEstimate = -1.0;
    std::vector<double> m_frame;
    std::array<double, StrumReading::kMaxStrings> m_lastGood{};
    // When each string's unbroken run of sounding readings began, and when
    // it was last shown sounding; negative: not in a run, never shown.
    std::array<double, StrumReading::kMaxStrings> m_runSince{};
    std::array<double, StrumReading::kMaxStrings> m_lastShown{};
    StrumReading m_reading;
};
