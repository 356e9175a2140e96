#include "audio/measurement_run.h"

#include "audio/audio_input_stream.h"
#include "audio/library_threads.h"
#include "audio/measuring_loop.h"
#include "core/app_settings.h"
#include "core/settings_check.h"

#include <wx/event.h>
#include <wx/translation.h>

#include <system_error>

MeasurementRun::MeasurementRun(wxEvtHandler* sink)
    : m_target(std::make_shared<EventTarget>(sink)), m_threads(std::make_shared<LibraryThreads>())
{
}

MeasurementRun::~MeasurementRun()
{
    Shutdown(std::chrono::milliseconds(0));
}

StatusText MeasurementRun::Start()
{
    if (m_shutDown || m_loop.joinable())
    {
        return StatusText();
    }
    const AppSettings& settings = AppSettings::Instance();
    const StatusText problem =
        CheckMeasurementSettings(settings.NumPointsPerFrame, settings.SamplingFrequency);
    if (!problem.empty())
    {
        return problem;
    }
    // A teardown still going on is stuck in the audio library (Stop waited
    // for it already): the new run opens its own stream instead.
    m_threads->AbandonAll();

    m_shared = std::make_shared<SharedMeasurement>(m_target, ++m_serial);
    m_shared->lockedString = m_lockedString;
    m_shared->strumWanted = m_strumWanted;
    auto loop = std::make_shared<MeasuringLoop>(m_shared, m_threads, settings);
    m_stop = std::make_unique<StopFlag>();
    try
    {
        m_loop = std::thread([loop, stop = m_stop.get()] { loop->Run(*stop); });
    }
    catch (const std::system_error&)
    {
        m_stop.reset();
        return {wxTRANSLATE("Cannot start: no thread for the measurement."), {}};
    }
    return StatusText();
}

StatusText MeasurementRun::ApplySettings(const SettingsValues& settings)
{
    if (!m_loop.joinable())
    {
        return StatusText();
    }
    const std::vector<SettingProblem> problems = CheckSettings(settings);
    if (!problems.empty())
    {
        std::string keys;
        for (const SettingProblem& problem : problems)
        {
            keys += (keys.empty() ? "" : ", ") + problem.key;
        }
        return {wxTRANSLATE("Unusable settings not applied; measuring goes on as before: %s"),
                {keys}};
    }
    m_shared->newSettings.Post(settings);
    return StatusText();
}

void MeasurementRun::LockString(int index)
{
    m_lockedString = index;
    if (m_shared)
    {
        m_shared->lockedString = index;
    }
}

void MeasurementRun::SetStrumWanted(bool wanted)
{
    m_strumWanted = wanted;
    if (m_shared)
    {
        m_shared->strumWanted = wanted;
    }
}

MeasurementRun::State MeasurementRun::Stop(std::chrono::milliseconds limit)
{
    if (!m_loop.joinable())
    {
        return GetState();
    }
    EndLoop();
    return m_threads->WaitOutstanding(LibraryThreads::Clock::now() + limit) ? State::Idle
                                                                            : State::Stopping;
}

void MeasurementRun::GiveUpTeardown()
{
    if (!m_loop.joinable())
    {
        m_threads->AbandonAll();
    }
}

void MeasurementRun::Shutdown(std::chrono::milliseconds limit)
{
    if (m_shutDown)
    {
        return;
    }
    m_shutDown = true;
    m_threads->Refuse();
    EndLoop();
    m_threads->Finish(LibraryThreads::Clock::now() + limit);
    m_target->Clear();
}

void MeasurementRun::EndLoop()
{
    if (m_loop.joinable())
    {
        // The loop makes no call into the audio library, so this join
        // returns within its longest sleep.
        m_stop->Set();
        m_loop.join();
        m_stop.reset();
    }
}

MeasurementRun::State MeasurementRun::GetState()
{
    if (m_loop.joinable())
    {
        return State::Measuring;
    }
    m_threads->Reap();
    return m_threads->Outstanding() > 0 ? State::Stopping : State::Idle;
}

bool MeasurementRun::IsCurrent(const wxCommandEvent& event) const
{
    return m_loop.joinable() && event.GetInt() == m_serial;
}

Reading MeasurementRun::GetReading() const
{
    Reading reading;
    if (m_shared && m_shared->resultMutex.Lock() == wxMUTEX_NO_ERROR)
    {
        reading = m_shared->reading;
        reading.levelDb = m_shared->levelDb;
        m_shared->resultMutex.Unlock();
    }
    return reading;
}

StatusText MeasurementRun::GetErrorText() const
{
    StatusText text;
    if (m_shared && m_shared->resultMutex.Lock() == wxMUTEX_NO_ERROR)
    {
        text = m_shared->errorText;
        m_shared->resultMutex.Unlock();
    }
    return text;
}

StatusText MeasurementRun::GetDeviceText() const
{
    StatusText text;
    if (m_shared && m_shared->resultMutex.Lock() == wxMUTEX_NO_ERROR)
    {
        text = m_shared->deviceText;
        m_shared->resultMutex.Unlock();
    }
    return text;
}

std::shared_future<MeasurementRun::DeviceList> MeasurementRun::ListInputDevices()
{
    auto promise = std::make_shared<std::promise<DeviceList>>();
    std::shared_future<DeviceList> result = promise->get_future().share();
    if (m_loop.joinable())
    {
        std::vector<std::string> found;
        if (m_shared->resultMutex.Lock() == wxMUTEX_NO_ERROR)
        {
            found = m_shared->devicesFound;
            m_shared->resultMutex.Unlock();
        }
        promise->set_value(found);
        return result;
    }
    const auto ticket =
        m_threads->Launch([promise] { promise->set_value(AudioInputStream::InputDeviceNames()); });
    if (ticket)
    {
        // The caller waits for the list, not the run: a listing stuck in the
        // library never makes a Stop or the program's end wait.
        ticket->Abandon();
    }
    else
    {
        promise->set_value(std::nullopt);
    }
    return result;
}

int MeasurementRun::StuckThreads()
{
    return LibraryThreads::AbandonedStillRunning();
}
