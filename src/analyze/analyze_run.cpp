#include "analyze/analyze_run.h"

#include "analyze/analyze_file.h"
#include "analyze/analyze_report.h"
#include "analyze/analyze_summary.h"
#include "analyze/pitch_plot.h"
#include "core/tuning_choice.h"
#include "tuning/note_names.h"
#include "tuning/tuner.h"
#include "tuning/tuning_names.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace
{
// Shorter files are done before a progress line would be worth reading.
constexpr double kProgressAfterSeconds = 30.0;

// Rewrites one line of the terminal with the share of the file read so far,
// and blanks it when the file is done so the next output starts clean.
class ProgressLine
{
public:
    ProgressLine(std::ostream& err, const std::string& path) : m_err(err), m_path(path) {}

    void operator()(double secondsDone, double secondsTotal)
    {
        if (secondsTotal <= kProgressAfterSeconds)
        {
            return;
        }
        const int percent = static_cast<int>(std::floor(100.0 * secondsDone / secondsTotal));
        if (percent == m_shown)
        {
            return;
        }
        m_shown = percent;
        const std::string line = m_path + ": " + std::to_string(percent) + " %";
        m_err << '\r' << line << std::flush;
        m_width = line.size();
    }

    void Clear()
    {
        if (m_width > 0)
        {
            m_err << '\r' << std::string(m_width, ' ') << '\r' << std::flush;
        }
    }

private:
    std::ostream& m_err;
    const std::string& m_path;
    int m_shown = -1;
    std::size_t m_width = 0;
};

// The tuner's notes as plot lines: at their targets in the tuning system,
// named as the report names them (the instrument's transposition and note
// name style).
std::vector<PlotNoteLine> NoteLinesOf(const Tuner& tuner, const SettingsValues& settings)
{
    const InstrumentSetup setup = InstrumentOf(settings);
    const auto& names = TuningNames::kNoteNames;
    std::vector<PlotNoteLine> lines;
    for (const TunerNote& note : tuner.GetNotes())
    {
        const auto found = std::find(names.begin(), names.end(), note.Name);
        if (found == names.end())
        {
            continue;
        }
        const int number = note.Octave * 12 + static_cast<int>(found - names.begin());
        lines.push_back(
            {note.Frequency, NoteText(number + setup.transposition, setup.style), number});
    }
    return lines;
}

// A frame as its report row gives it.
PlotFrame PlotFrameOf(const AnalysedFrame& analysed)
{
    PlotFrame frame;
    frame.timeSeconds = analysed.timeSeconds;
    if (analysed.result.frequency > 0.0)
    {
        frame.frequency = analysed.result.frequency;
    }
    frame.cents = analysed.result.deviationCents;
    frame.levelDb = analysed.levelDb;
    frame.note = analysed.result.noteText;
    return frame;
}
} // namespace

std::vector<std::string> PlotPathsFor(const std::string& plotPath,
                                      const std::vector<std::string>& inputs)
{
    if (inputs.size() == 1)
    {
        return {plotPath};
    }
    const std::filesystem::path plot(plotPath);
    const std::string base = (plot.parent_path() / plot.stem()).string();
    const std::string extension = plot.extension().string();
    std::map<std::string, int> uses;
    std::vector<std::string> paths;
    for (const std::string& input : inputs)
    {
        const std::string stem = std::filesystem::path(input).stem().string();
        const int use = ++uses[stem];
        paths.push_back(base + "-" + stem + (use > 1 ? "-" + std::to_string(use) : "") + extension);
    }
    return paths;
}

int RunAnalysis(const AnalyzeOptions& options, std::ostream& out, std::ostream& err,
                bool showProgress)
{
    const SettingsValues& settings = options.settings;
    const std::unique_ptr<Tuner> tuner = MakeTuner(settings);

    const bool strings = !InstrumentOf(settings).strings.empty();
    const ReportWriter report(out, options.format, options.summary, strings,
                              settings.CentsDecimals);
    // The strings' names as the strum rows give them: as the tuner shows
    // them (written pitch, capo, note name style).
    std::vector<std::string> strumNames;
    if (options.strum)
    {
        const InstrumentSetup setup = InstrumentOf(settings);
        for (const int note : setup.strings)
        {
            strumNames.push_back(NoteText(note + setup.capo + setup.transposition, setup.style));
        }
        report.WriteStrumHeader();
    }
    else
    {
        report.WriteHeader();
    }
    const bool plot = !options.plotPath.empty();
    const std::vector<std::string> plotPaths =
        plot ? PlotPathsFor(options.plotPath, options.files) : std::vector<std::string>();
    PitchPlotSetup plotSetup;
    if (plot)
    {
        plotSetup.scale = options.plotScale;
        plotSetup.noteLines = NoteLinesOf(*tuner, settings);
        plotSetup.levelThresholdDb = settings.LevelThreshold;
    }
    int status = kExitOk;
    for (std::size_t file = 0; file < options.files.size(); ++file)
    {
        const std::string& path = options.files[file];
        ProgressLine progress(err, path);
        AnalysisProgress onProgress;
        if (showProgress)
        {
            onProgress = [&progress](double done, double total) { progress(done, total); };
        }
        // Frame rows are written as they come, so a long file needs no memory
        // for them and a pipe sees them at once; a summary waits for the end.
        SummaryBuilder summary(settings.CentsDecimals);
        // A plot needs the whole file before its axes are known.
        std::vector<PlotFrame> plotFrames;
        const FrameSink onFrame = [&](const AnalysedFrame& frame)
        {
            if (plot)
            {
                plotFrames.push_back(PlotFrameOf(frame));
            }
            if (options.strum)
            {
                report.WriteStrumFrame(path, frame, strumNames);
            }
            else if (options.summary)
            {
                summary.Add(frame);
            }
            else
            {
                report.WriteFrame(path, frame);
            }
        };
        const FileAnalysis analysis =
            AnalyseFile(path, settings, *tuner, onFrame, onProgress, options.strum);
        progress.Clear();
        out.flush();
        if (!analysis.Ok())
        {
            // A damaged file gets no summary: it would describe only a part.
            err << "quintavo-analyze: " << path << ": " << analysis.error << '\n';
            status = kExitFileFailed;
            continue;
        }
        if (options.summary)
        {
            report.WriteSummary(path, summary.Result());
            out.flush();
        }
        if (plot)
        {
            plotSetup.title = std::filesystem::path(path).filename().string();
            const std::string error =
                PitchPlot(plotSetup, std::move(plotFrames)).Write(plotPaths[file]);
            if (!error.empty())
            {
                err << "quintavo-analyze: " << plotPaths[file]
                    << ": cannot write the plot: " << error << '\n';
                status = kExitFileFailed;
            }
        }
    }
    return status;
}
