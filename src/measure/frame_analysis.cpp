#include "measure/frame_analysis.h"

#include "analysis/fundamental_context.h"
#include "tuning/tuner.h"

namespace
{
const char* const kNoNoteText = "---";
}

FrameResult AnalyseFrame(const std::vector<double>& frame, double samplingFrequency, double levelDb,
                         double levelThreshold, const EstimatorSettings& settings,
                         const Tuner& tuner)
{
    FrameResult result;
    result.noteText = kNoNoteText;
    // A level exactly at the threshold is analysed.
    if (levelThreshold > levelDb)
    {
        return result;
    }

    const FundamentalContext context(frame, samplingFrequency);
    const double frequency = context.GetFundamental(
        settings.algorithm, settings.window, settings.thresholdFactor, settings.minFrequency,
        settings.maxFrequency, settings.lpCutoffFrequency);
    result.frequency = frequency;

    const TunerNote note = tuner.FindNote(frequency);
    if (!note.IsNoNote())
    {
        result.deviationCents = tuner.GetDeviation(note, frequency);
        result.noteText = note.Name + std::to_string(note.Octave);
    }
    return result;
}
