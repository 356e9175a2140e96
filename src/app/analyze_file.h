#pragma once

#include "analyze_options.h"

#include <frame_analysis.h>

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
    FrameResult result;
};

struct FileAnalysis
{
    std::string path;
    // Why the file could not be analysed; empty when it was.
    std::string error;
    double sampleRate = 0.0;
    int channels = 0;
    // Empty when the file failed: a truncated or damaged file yields no rows
    // rather than a partial set that looks complete.
    std::vector<AnalysedFrame> frames;

    bool Ok() const { return error.empty(); }
};

// Called now and then while a file is read, with the audio time read so far
// and the file's length, both in seconds.
using AnalysisProgress = std::function<void(double secondsDone, double secondsTotal)>;

// Reads an audio file (every format libsndfile reads), mixes its channels to
// mono by averaging, cuts it into consecutive frames of
// settings.framePoints samples and runs the tuner's per-frame step on each at
// the file's own sample rate. The level of a frame comes from a peak follower
// (30 ms attack, 1000 ms release) that starts at zero with the file and sees
// every sample. Samples after the last whole frame are not analysed, as in
// the live measurement. A file that is missing, unreadable, empty, shorter
// than one frame, truncated or not audio gives an error and no frames.
FileAnalysis AnalyseFile(const std::string& path, const AnalysisSettings& settings,
                         const Tuner& tuner, const AnalysisProgress& progress = nullptr);
