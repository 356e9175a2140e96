// quintavo-analyze's audio-file reader (libsndfile and the frame analysis
// behind it) with arbitrary bytes as the file.
#include "analysis/analysis_names.h"
#include "analyze/analyze_file.h"
#include "core/settings_defaults.h"
#include "fuzz/fuzz_support.h"
#include "tuning/tuner_factory.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
// Short frames, so that a file of a few hundred samples already reaches the
// estimators; which one runs depends on the input's length.
constexpr int kFrameLength = 256;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzTempFile file(".wav");
    file.Write(data, size);

    SettingsValues settings = NoFileDefaults();
    settings.NumPointsPerFrame = kFrameLength;
    settings.TuningAlgo =
        AnalysisNames::kAlgorithmNames[size % AnalysisNames::kAlgorithmNames.size()];
    static const std::unique_ptr<Tuner> tuner = []
    {
        const SettingsValues& defaults = NoFileDefaults();
        auto made = TunerFactory().CreateTuner(defaults.TuningBasisFrequency, defaults.KeyNote,
                                               defaults.TuningMode);
        made->CreateNoteTable();
        return made;
    }();

    std::size_t frames = 0;
    const FileAnalysis analysis =
        AnalyseFile(file.Path(), settings, *tuner,
                    [&frames](const AnalysedFrame& frame)
                    {
                        ++frames;
                        // The level is a number or minus infinity (digital silence).
                        FuzzCheck(!std::isnan(frame.levelDb) && frame.levelDb != INFINITY,
                                  "the level is a number or digital silence");
                        const double hz = frame.result.frequency;
                        FuzzCheck(hz == -1.0 || (std::isfinite(hz) && hz > 0.0),
                                  "a frame's frequency is usable or none");
                    });
    FuzzCheck(analysis.frames == frames, "every analysed frame reached the sink");
    FuzzCheck(analysis.Ok() || !analysis.error.empty(), "a failure says why");
    return 0;
}
