#include "audio/data_acqu_thread.h"

#include "audio/input_watchdog.h"
#include "core/app_settings.h"
#include "core/number_text.h"
#include "core/settings_check.h"
#include "measure/frame_analysis.h"
#include "tuning/tuner_factory.h"

#include <pthread.h>
#include <wx/translation.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>

namespace
{
constexpr int kChannels = 1;
constexpr int kFramesPerBuffer = 256;
// Eight times fewer callbacks and wake-ups when saving power.
constexpr int kLowPowerFramesPerBuffer = 2048;
// The longest the loop sleeps while waiting for a frame (or, without input,
// for the next try): how soon it notices a Stop, a lost input or a due level
// update when no frame comes. Longer than a 4096-sample frame takes (93 ms),
// so while frames flow the thread wakes only for them.
constexpr std::chrono::milliseconds kLongestWait(100);
constexpr std::chrono::milliseconds kLevelInterval(100);
// How often a missing input is looked for again.
constexpr std::chrono::seconds kRetryInterval(1);
// Five blocks with lost samples in ten seconds are worth telling.
constexpr unsigned long kFrequentOverflows = 5;
constexpr std::chrono::seconds kOverflowWindow(10);

using Clock = std::chrono::steady_clock;

std::atomic<int> g_activeRuns{0};

// Marks a run as active for as long as Entry lives and, as its very last
// act, tells the window that the run has ended: on a normal end, after a
// failure and while an exception leaves Entry alike. The semaphore comes
// before the event, so a window that gets the event can always take it.
class RunGuard
{
public:
    explicit RunGuard(SharedMeasurement& shared) : m_shared(shared) { ++g_activeRuns; }
    ~RunGuard()
    {
        --g_activeRuns;
        m_shared.threadEnded.Post();
        // For a window that stopped waiting: the run it left behind is over.
        m_shared.PostEvent(ID_MEASUREMENT_ENDED);
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    SharedMeasurement& m_shared;
};
} // namespace

StatusText CheckMeasurementSettings(int numPointsPerFrame, double samplingFrequency)
{
    if (!FrameLengthProblem(numPointsPerFrame).empty())
    {
        return {
            wxTRANSLATE("Cannot start: the frame length %s must be a power of two from 1 to %s."),
            {std::to_string(numPointsPerFrame), std::to_string(kMaxFramePoints)}};
    }
    if (!SamplingFrequencyProblem(samplingFrequency).empty())
    {
        return {wxTRANSLATE("Cannot start: the sampling frequency %s must be from 1 to %s Hz."),
                {FormatNumber(samplingFrequency), FormatNumber(kMaxSamplingFrequency)}};
    }
    return StatusText();
}

DataAcquThread::DataAcquThread(wxEvtHandler* eventSink, std::shared_ptr<SharedMeasurement> shared)
    : wxThread(wxTHREAD_DETACHED), m_shared(std::move(shared))
{
    m_shared->SetEventSink(eventSink);
    const AppSettings& settings = AppSettings::Instance();
    m_samplingFrequency = settings.SamplingFrequency;
    m_numPointsPerFrame = settings.NumPointsPerFrame;
    m_levelThreshold = settings.LevelThreshold;
    m_basisFrequency = settings.TuningBasisFrequency;
    m_keyNote = settings.KeyNote;
    m_tuningMode = settings.TuningMode;
    m_lowPower = settings.LowPower;
    m_hopSamples = settings.HopSamples;
    m_inputDevice = settings.InputDevice;
    m_smoother = std::make_unique<ReadingSmoother>(settings.Smoothing, settings.HoldSeconds);
    m_start = std::chrono::steady_clock::now();
}

// Nothing is posted from here: a thread object deleted without having run
// (Run failed) must not count as an ended run, or the window's next wait
// would return while a real run is still going.
DataAcquThread::~DataAcquThread() = default;

int DataAcquThread::ActiveRuns()
{
    return g_activeRuns.load();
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
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    const ShownReading shown = m_smoother->Next(result, now);

    if (m_shared->resultMutex.Lock() == wxMUTEX_NO_ERROR)
    {
        m_shared->noteText = shown.noteText;
        m_shared->deviationCents = shown.deviationCents;
        m_shared->held = shown.held;
        m_shared->resultMutex.Unlock();
    }
}

wxThread::ExitCode DataAcquThread::Entry()
{
    const RunGuard guard(*m_shared);
    // Named, so a profiler or top -H shows which thread is the measurement.
    pthread_setname_np(pthread_self(), "qv-measure");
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
        m_shared->PostText(ID_MEASUREMENT_ERROR, StatusText::Verbatim(e.what()));
        WaitUntilDeleted();
    }
    return 0;
}

void DataAcquThread::WaitUntilDeleted()
{
    while (!TestDestroy())
    {
        Sleep(static_cast<unsigned long>(kLongestWait.count()));
    }
}

StatusText DataAcquThread::OpenInput()
{
    // Every opening initialises the audio library anew, so a device or
    // sound server that has come back since the last try is found.
    AudioInputStream::Options options;
    options.latency = m_lowPower ? AudioInputStream::Latency::High : AudioInputStream::Latency::Low;
    options.hop = m_hopSamples;
    options.deviceName = m_inputDevice;
    m_stream = std::make_unique<AudioInputStream>(
        m_shared.get(), m_numPointsPerFrame, kChannels, static_cast<int>(m_samplingFrequency),
        FramesPerBuffer(), AudioInputStream::Device::DefaultInput, options);
    m_stream->Start();

    const StatusText& fallback = m_stream->GetFallbackNote();
    if (m_shared->resultMutex.Lock() == wxMUTEX_NO_ERROR)
    {
        m_shared->devicesFound = m_stream->GetDevicesFound();
        m_shared->deviceText =
            fallback.empty() ? StatusText::Verbatim(m_stream->GetDeviceName()) : fallback;
        m_shared->resultMutex.Unlock();
    }
    if (m_stream->GetErrorText().empty())
    {
        m_shared->PostEvent(ID_INPUT_DEVICE);
    }
    return m_stream->GetErrorText();
}

int DataAcquThread::FramesPerBuffer() const
{
    return m_lowPower ? kLowPowerFramesPerBuffer : kFramesPerBuffer;
}

void DataAcquThread::CloseInput()
{
    if (m_stream)
    {
        m_stream->Stop();
        m_stream->Close();
        m_stream.reset();
    }
}

void DataAcquThread::Measure()
{
    const TunerFactory factory;
    const std::unique_ptr<Tuner> tuner =
        factory.CreateTuner(m_basisFrequency, m_keyNote, m_tuningMode);
    tuner->CreateNoteTable();

    InputWatchdog watchdog(static_cast<double>(FramesPerBuffer()) / m_samplingFrequency);
    OverflowMeter overflows(kFrequentOverflows, kOverflowWindow);
    auto now = Clock::now();
    auto nextTry = now;
    // Whether a stream is open and delivering, and whether the window has
    // been told that audio is missing (a failed start or a loss) and must
    // hear when it is back.
    bool running = false;
    bool missing = false;

    const StatusText problem = OpenInput();
    if (problem.empty())
    {
        running = true;
        watchdog.Restart(now);
        overflows.Restart(now);
    }
    else
    {
        CloseInput();
        m_shared->PostText(ID_MEASUREMENT_ERROR, problem);
        missing = true;
        nextTry = now + kRetryInterval;
    }

    std::vector<double> frame;
    frame.reserve(static_cast<std::size_t>(std::max(m_numPointsPerFrame, 0)));
    auto lastLevelPost = Clock::time_point();
    while (!TestDestroy())
    {
        now = Clock::now();
        if (running)
        {
            const unsigned long blocks = m_stream->BlocksReceived();
            if (watchdog.Lost(blocks, m_stream->IsActive(), now))
            {
                const bool stopped = !m_stream->IsActive();
                CloseInput();
                running = false;
                nextTry = now + kRetryInterval;
                if (!missing)
                {
                    missing = true;
                    const double waited = blocks == 0 ? watchdog.FirstBlockLimitSeconds()
                                                      : watchdog.SilenceLimitSeconds();
                    // In whole milliseconds, which read the same in every
                    // language.
                    m_shared->PostText(
                        ID_INPUT_LOST,
                        stopped ? StatusText{wxTRANSLATE("the audio input stopped"), {}}
                                : StatusText{wxTRANSLATE("no audio arrived for %s ms"),
                                             {FormatNumber(std::round(waited * 1000.0))}});
                }
                continue;
            }
            if (missing && blocks > 0)
            {
                missing = false;
                m_shared->PostEvent(ID_INPUT_RESUMED);
            }

            // Level events are passed on from here rather than posted by the
            // audio callback, which must neither allocate nor lock. A result
            // shows the level too, so a separate level event is only sent
            // when no result came for a tenth of a second (a frame longer
            // than 4096 samples): ten updates a second are as fast as a
            // meter can be read.
            if (m_stream->TakeFrame(frame))
            {
                ProcessFrame(frame, *tuner);
                m_stream->TakeLevelUpdate();
                lastLevelPost = now;
                m_shared->PostEvent(ID_MEASUREMENT_UPDATE);
            }
            else if (now - lastLevelPost >= kLevelInterval && m_stream->TakeLevelUpdate())
            {
                lastLevelPost = now;
                m_shared->PostEvent(ID_LEVEL_UPDATE);
            }
            unsigned long count = 0;
            if (overflows.Frequent(m_stream->InputOverflows(), now, count))
            {
                m_shared->PostText(ID_INPUT_OVERFLOWS, StatusText::Verbatim(std::to_string(count)));
            }
        }
        else if (now >= nextTry)
        {
            if (OpenInput().empty())
            {
                running = true;
                watchdog.Restart(now);
                overflows.Restart(now);
            }
            else
            {
                CloseInput();
                nextTry = now + kRetryInterval;
            }
        }
        frame.clear();
        if (running)
        {
            // Sleeps until the next frame is complete rather than polling.
            m_stream->WaitForFrame(kLongestWait);
        }
        else
        {
            Sleep(static_cast<unsigned long>(kLongestWait.count()));
        }
    }

    CloseInput();
}
