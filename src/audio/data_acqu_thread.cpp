#include "audio/data_acqu_thread.h"

#include "audio/shared_measurement.h"
#include "core/app_settings.h"
#include "core/settings_check.h"
#include "measure/frame_analysis.h"
#include "tuning/tuner_factory.h"

#include <wx/event.h>

#include <atomic>
#include <chrono>
#include <exception>

namespace
{
constexpr int kChannels = 1;
constexpr int kFramesPerBuffer = 256;
constexpr unsigned long kPollMs = 5;
constexpr std::chrono::milliseconds kLevelInterval(33);

std::atomic<int> g_activeRuns{0};

// Marks a run as active for as long as Entry lives and, as its very last
// act, tells the window that the run has ended: on a normal end, after a
// failure and while an exception leaves Entry alike.
class RunGuard
{
public:
    explicit RunGuard(SharedMeasurement& shared) : m_shared(shared) { ++g_activeRuns; }
    ~RunGuard()
    {
        --g_activeRuns;
        m_shared.threadEnded.Post();
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    SharedMeasurement& m_shared;
};
} // namespace

std::string CheckMeasurementSettings(int numPointsPerFrame, double samplingFrequency)
{
    const std::string frame = FrameLengthProblem(numPointsPerFrame);
    if (!frame.empty())
    {
        return "Cannot start: the frame length " + frame + ".";
    }
    const std::string rate = SamplingFrequencyProblem(samplingFrequency);
    if (!rate.empty())
    {
        return "Cannot start: the sampling frequency " + rate + ".";
    }
    return std::string();
}

DataAcquThread::DataAcquThread(wxEvtHandler* eventSink, SharedMeasurement* shared)
    : wxThread(wxTHREAD_DETACHED), m_eventSink(eventSink), m_shared(shared)
{
    const AppSettings& settings = AppSettings::Instance();
    m_samplingFrequency = settings.SamplingFrequency;
    m_numPointsPerFrame = settings.NumPointsPerFrame;
    m_levelThreshold = settings.LevelThreshold;
    m_basisFrequency = settings.TuningBasisFrequency;
    m_keyNote = settings.KeyNote;
    m_tuningMode = settings.TuningMode;
}

// Nothing is posted from here: a thread object deleted without having run
// (Run failed) must not count as an ended run, or the window's next wait
// would return while a real run is still going.
DataAcquThread::~DataAcquThread() = default;

int DataAcquThread::ActiveRuns()
{
    return g_activeRuns.load();
}

void DataAcquThread::Post(int id)
{
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
    m_eventSink->AddPendingEvent(event);
}

void DataAcquThread::ProcessFrame(const std::vector<double>& frame, const Tuner& tuner)
{
    // A level that cannot be read counts as too quiet.
    double level = m_levelThreshold - 1;
    if (m_shared->resultMutex.Lock() == wxMUTEX_NO_ERROR)
    {
        level = m_shared->levelDb;
        m_shared->resultMutex.Unlock();
    }

    // All six under one lock, so a frame never mixes old and new values
    // while the algorithm dialog is writing them.
    const EstimatorSettings estimator = AppSettings::Instance().CurrentEstimator();
    const FrameResult result =
        AnalyseFrame(frame, m_samplingFrequency, level, m_levelThreshold, estimator, tuner);

    if (m_shared->resultMutex.Lock() == wxMUTEX_NO_ERROR)
    {
        m_shared->noteText = result.noteText;
        m_shared->deviationCents = result.deviationCents;
        m_shared->resultMutex.Unlock();
    }
}

wxThread::ExitCode DataAcquThread::Entry()
{
    const RunGuard guard(*m_shared);
    try
    {
        Measure();
    }
    catch (const std::exception& e)
    {
        // Most likely no memory for the frames. The window is told why and
        // the thread stays until it is deleted, so the window's pointer to
        // it stays valid and Stop works as always.
        m_stream.reset();
        ReportError(e.what());
        WaitUntilDeleted();
    }
    return 0;
}

void DataAcquThread::ReportError(const std::string& text)
{
    if (m_shared->resultMutex.Lock() == wxMUTEX_NO_ERROR)
    {
        m_shared->errorText = text;
        m_shared->resultMutex.Unlock();
    }
    Post(ID_MEASUREMENT_ERROR);
}

void DataAcquThread::WaitUntilDeleted()
{
    while (!TestDestroy())
    {
        Sleep(kPollMs);
    }
}

void DataAcquThread::Measure()
{
    m_stream =
        std::make_unique<AudioInputStream>(m_shared, m_numPointsPerFrame, kChannels,
                                           static_cast<int>(m_samplingFrequency), kFramesPerBuffer);

    const TunerFactory factory;
    const std::unique_ptr<Tuner> tuner =
        factory.CreateTuner(m_basisFrequency, m_keyNote, m_tuningMode);
    tuner->CreateNoteTable();

    m_stream->Start();
    if (!m_stream->GetErrorText().empty())
    {
        ReportError(m_stream->GetErrorText());
    }

    std::vector<double> frame;
    frame.reserve(static_cast<std::size_t>(m_numPointsPerFrame));
    auto lastLevelPost = std::chrono::steady_clock::time_point();
    bool running = true;
    while (running)
    {
        // Level events are passed on from here rather than posted by the
        // audio callback, which must neither allocate nor lock; and at most
        // about 30 times a second, which is as fast as a meter can be read
        // but keeps the window from repainting at the block rate.
        const auto now = std::chrono::steady_clock::now();
        if (now - lastLevelPost >= kLevelInterval && m_stream->TakeLevelUpdate())
        {
            lastLevelPost = now;
            Post(ID_LEVEL_UPDATE);
        }
        if (m_stream->TakeFrame(frame))
        {
            ProcessFrame(frame, *tuner);
            Post(ID_MEASUREMENT_UPDATE);
        }
        Sleep(kPollMs);
        frame.clear();
        if (TestDestroy())
        {
            running = false;
        }
    }

    m_stream->Stop();
    m_stream->Close();
    m_stream.reset();
}
