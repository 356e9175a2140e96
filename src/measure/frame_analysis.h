#pragma once

#include "analysis/estimator_settings.h"

#include <cmath>
#include <string>
#include <vector>

class NoteReader;

// Which string of an instrument a reading belongs to; nothing in the
// chromatic tuner.
struct StringReading
{
    // Index of the string in the instrument's list; -1 for none.
    int index = -1;
    // The locked string is not what sounds: more than a semitone away.
    bool far = false;
    // No string lies within a semitone of the note (the note is the
    // chromatic one).
    bool noString = false;

    bool operator==(const StringReading& other) const
    {
        return index == other.index && far == other.far && noString == other.noString;
    }
};

struct FrameResult
{
    // Estimated fundamental in Hz; -1 when the frame was too quiet or the
    // estimator found none.
    double frequency = -1.0;
    // Note name and octave ("A4"), or "---" without a note.
    std::string noteText;
    // Whole cents from the found note; 0 without a note.
    int deviationCents = 0;
    // The same deviation unrounded, for views that show it finer than the
    // panel (a needle, a history); 0 without a note.
    double cents = 0.0;
    // The pitch the note (or string) is tuned to, in the octave that sounds;
    // 0 without a note.
    double targetHz = 0.0;
    StringReading string;
};

// What the frames of one stream pass on to the next: the note that sounds,
// which the estimator weighs in its octave decision (a frame an octave from
// it needs more evidence than one on it). A note sounds once two frames in a
// row agree on it to a quarter tone, so that one odd frame (an onset's
// octave, a frame a burst of noise took) holds no later one to itself. A
// frame too quiet to read, or one without a fundamental, ends it, so a note
// after silence is read as the first frame of a stream is; a new stream, or
// new estimator settings, starts afresh with Reset.
class PitchHistory
{
public:
    // The fundamental of the last frame, in Hz, when it and the one before
    // agree; -1 otherwise.
    double Sounding() const
    {
        const bool agree =
            m_last > 0.0 && m_before > 0.0 && std::fabs(std::log2(m_last / m_before)) < 1.0 / 24.0;
        return agree ? m_last : -1.0;
    }
    // The fundamental the next frame gave (-1 or any value not above 0 for
    // none).
    void Follow(double frequency)
    {
        m_before = m_last;
        m_last = frequency > 0.0 ? frequency : -1.0;
    }
    void Reset()
    {
        m_last = -1.0;
        m_before = -1.0;
    }

private:
    double m_last = -1.0;
    double m_before = -1.0;
};

// The step from one frame of samples to what the tuner shows: the
// fundamental, then the note (or string) `reader` makes of it. A frame is
// analysed only when both the followed input level (`levelDb`) and the
// frame's own peak reach the threshold, so the follower's slow release after
// a note never lets the noise floor that follows be read as notes; the
// reader hears of a frame without a note too. `history` says what the
// stream's last frame gave and learns what this one gives. Used by the live
// measurement and by the file analyser alike.
FrameResult AnalyseFrame(const std::vector<double>& frame, double samplingFrequency, double levelDb,
                         double levelThreshold, const EstimatorSettings& settings,
                         NoteReader& reader, PitchHistory& history);
// The same for a frame on its own, which follows none.
FrameResult AnalyseFrame(const std::vector<double>& frame, double samplingFrequency, double levelDb,
                         double levelThreshold, const EstimatorSettings& settings,
                         NoteReader& reader);
