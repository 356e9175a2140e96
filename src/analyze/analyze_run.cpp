#include "analyze/analyze_run.h"

#include "analyze/analyze_file.h"
#include "analyze/analyze_report.h"
#include "analyze/analyze_summary.h"
#include "core/tuning_choice.h"
#include "tuning/tuner.h"

#include <cmath>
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
} // namespace

int RunAnalysis(const AnalyzeOptions& options, std::ostream& out, std::ostream& err,
                bool showProgress)
{
    const SettingsValues& settings = options.settings;
    const std::unique_ptr<Tuner> tuner = MakeTuner(settings);

    const bool strings = !InstrumentOf(settings).strings.empty();
    const ReportWriter report(out, options.format, options.summary, strings,
                              settings.CentsDecimals);
    report.WriteHeader();
    int status = kExitOk;
    for (const std::string& path : options.files)
    {
        ProgressLine progress(err, path);
        AnalysisProgress onProgress;
        if (showProgress)
        {
            onProgress = [&progress](double done, double total) { progress(done, total); };
        }
        // Frame rows are written as they come, so a long file needs no memory
        // for them and a pipe sees them at once; a summary waits for the end.
        SummaryBuilder summary(settings.CentsDecimals);
        const FrameSink onFrame = [&](const AnalysedFrame& frame)
        {
            if (options.summary)
            {
                summary.Add(frame);
            }
            else
            {
                report.WriteFrame(path, frame);
            }
        };
        const FileAnalysis analysis = AnalyseFile(path, settings, *tuner, onFrame, onProgress);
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
    }
    return status;
}
