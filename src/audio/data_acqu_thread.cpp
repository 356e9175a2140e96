#include "data_acqu_thread.h"

#include "frame_analysis.h"

#include <app_settings.h>
#include <shared_measurement.h>
#include <tuner_factory.h>

#include <wx/event.h>

#include <chrono>

namespace
{
constexpr int kChannels = 1;
constexpr int kFramesPerBuffer = 256;
constexpr unsigned long kPollMs = 5;
constexpr std::chrono::milliseconds kLevelInterval(33);
} // namespace

std::string CheckMeasurementSettings(int numPointsPerFrame, double samplingFrequency)
{
    if (numPointsPerFrame < 1 || (numPointsPerFrame & (numPointsPerFrame - 1)) != 0)
    {
        return "Cannot start: the frame length " + std::to_string(numPointsPerFrame) +
               " is not a power of two.";
    }
    // Compared before the conversion, which would be undefined for NaN or
    // values beyond the int range.
    if (!(samplingFrequency >= 1.0) || samplingFrequency > 2147483647.0)
    {
        return "Cannot start: the sampling frequency must be at least 1 Hz.";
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

DataAcquThread::~DataAcquThread()
{
    m_shared->threadEnded.Post();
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

    EstimatorSettings estimator;
    if (m_levelThreshold <= level)
    {
        // All six under one lock, so a frame never mixes old and new values
        // while the algorithm dialog is writing them.
        AppSettings& settings = AppSettings::Instance();
        wxMutexLocker lock(settings.m_mutex);
        estimator.algorithm = settings.TuningAlgo;
        estimator.window = settings.Window;
        estimator.thresholdFactor = settings.ThresholdFactor;
        estimator.minFrequency = settings.MinFrequency;
        estimator.maxFrequency = settings.MaxFrequency;
        estimator.lpCutoffFrequency = settings.LPCutoffFrequency;
    }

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
        if (m_shared->resultMutex.Lock() == wxMUTEX_NO_ERROR)
        {
            m_shared->errorText = m_stream->GetErrorText();
            m_shared->resultMutex.Unlock();
        }
        Post(ID_MEASUREMENT_ERROR);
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
    return 0;
}
