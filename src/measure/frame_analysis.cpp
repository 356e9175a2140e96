#include "measure/frame_analysis.h"

#include "analysis/fundamental_context.h"
#include "measure/level_follower.h"
#include "measure/note_reader.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const kNoNoteText = "---";

// The largest magnitude in the frame, in dB of full scale.
double FramePeakDb(const std::vector<double>& frame)
{
    double peak = 0.0;
    for (const double x : frame)
    {
        peak = std::max(peak, std::fabs(x));
    }
    return LevelDb(peak);
}
} // namespace

FrameResult AnalyseFrame(const std::vector<double>& frame, double samplingFrequency, double levelDb,
                         double levelThreshold, const EstimatorSettings& settings,
                         NoteReader& reader, PitchHistory& history)
{
    FrameResult result;
    result.noteText = kNoNoteText;
    // A level exactly at the threshold is analysed.
    if (levelThreshold > levelDb)
    {
        history.Reset();
        reader.Read(result);
        return result;
    }
    // The level follower lets go over a second, so just after a note ends it
    // still reads loud while the frame holds nothing but the noise floor
    // (dither, hiss), in which every estimator finds some "fundamental". The
    // frame must reach the threshold by itself as well.
    if (levelThreshold > FramePeakDb(frame))
    {
        history.Reset();
        reader.Read(result);
        return result;
    }

    const FundamentalContext context(frame, samplingFrequency);
    const double frequency = context.GetFundamentalAfter(
        history.Sounding(), settings.algorithm, settings.window, settings.thresholdFactor,
        settings.minFrequency, settings.maxFrequency, settings.lpCutoffFrequency);
    history.Follow(frequency);
    result.frequency = frequency;
    reader.Read(result);
    return result;
}

FrameResult AnalyseFrame(const std::vector<double>& frame, double samplingFrequency, double levelDb,
                         double levelThreshold, const EstimatorSettings& settings,
                         NoteReader& reader)
{
    PitchHistory none;
    return AnalyseFrame(frame, samplingFrequency, levelDb, levelThreshold, settings, reader, none);
}
