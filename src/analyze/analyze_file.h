#pragma once

#include "core/settings_values.h"
#include "measure/frame_analysis.h"
#include "measure/strum_tracker.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class Tuner;

// One frame of a file and what the tuner made of it.
struct AnalysedFrame
{
    // Where the frame starts in the file.
    double timeSeconds = 0.0;
    // The input level at the frame's last sample, in dB of full scale
    // (minus infinity for digital silence).
    double levelDb = 0.0;
    // What the tuner shows for the frame: the note and deviation after the
    // smoothing and hold settings (the frame's own with both off); the
    // frequency is always the frame's own estimate.
    FrameResult result;
    // The note shown is the last one, held after the sound stopped.
    bool held = false;
    // The instrument's string the note belongs to, as its name is shown
    // ("A2"); empty in the chromatic tuner and for a note near no string.
    std::string stringText;
    // Every string of the instrument, read from the StrumTracker::kFrameLength
    // samples that end where this frame ends; only when asked for.
    StrumReading strum;
};

// Each analysed frame as soon as it is known, in file order.
using FrameSink = std::function<void(const AnalysedFrame& frame)>;

// Called now and then while a file is read, with the audio time read so far
// and the file's length, both in seconds.
using AnalysisProgress = std::function<void(double secondsDone, double secondsTotal)>;

struct FileAnalysis
{
    std::string path;
    // Why the file could not be analysed (completely); empty when it was.
    std::string error;
    double sampleRate = 0.0;
    int channels = 0;
    // Frames handed to the sink.
    std::size_t frames = 0;

    bool Ok() const { return error.empty(); }
};

// Reads an audio file (every format libsndfile reads), mixes its channels to
// mono by averaging, cuts it into frames of settings.NumPointsPerFrame
// samples, a new one every settings.HopSamples samples (consecutive frames
// for 0), runs the tuner's per-frame step on each at the file's own sample
// rate and the reading steadying of the smoothing and hold settings, and
// hands every result to `onFrame`. The level of
// a frame comes from a peak follower (30 ms attack, 1000 ms release) that
// starts at zero with the file and sees every sample. A sample that is not a
// finite number (NaN or an infinity, possible in float files) is taken as
// silence before it reaches the level or a frame. Samples after the last
// whole frame are not analysed, as in the live measurement. Nothing of the
// file is kept, so its length does not matter.
//
// A file that is missing, unreadable, empty, shorter than one frame,
// truncated or not audio gives an error. Most are found before the first
// frame; a file that turns out to be damaged further on has had the frames
// before the damage handed on, and the error says where reading stopped.
//
// With `readStrum` (an instrument of 1 to StrumReading::kMaxStrings strings)
// every frame also reads all the instrument's strings at once, as from a
// strum, without a hold: a string that does not sound in that frame has no
// reading.
FileAnalysis AnalyseFile(const std::string& path, const SettingsValues& settings,
                         const Tuner& tuner, const FrameSink& onFrame,
                         const AnalysisProgress& progress = nullptr, bool readStrum = false);
