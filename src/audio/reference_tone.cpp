#include "audio/reference_tone.h"

#include "audio/audio_devices.h"
#include "audio/audio_input_stream.h"
#include "audio/library_threads.h"
#include "core/number_text.h"

#include <portaudio.h>
#include <pthread.h>
#include <wx/translation.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
// The callback reads the settings without a lock: these must not hide one.
static_assert(std::atomic<double>::is_always_lock_free);

constexpr double kFallbackSampleRate = 48000.0;
// Stereo where the device has two channels (the same tone in both), so a
// tone on headphones is heard in both ears.
constexpr int kMaxChannels = 2;
// How often the keeper asks the library whether the stream still runs.
constexpr std::chrono::milliseconds kActiveCheck(100);
} // namespace

// One opening of the output: the settings the GUI hands over, the generator
// the callback owns and the keeper thread that makes every call into the
// audio library for the stream. Held by the tone and by its keeper's job, so
// a keeper that was given up on still finds all it uses.
class ReferenceTone::Session
{
public:
    enum class Phase
    {
        Opening,
        Playing,
        // Could not be opened or started; Error() says why.
        Failed,
        // Faded out and closed (after Playing or Failed).
        Closed
    };

    explicit Session(const ReferenceToneParams& params)
        : m_params(params), m_frequency(params.frequencyHz), m_volume(params.volume),
          m_soft(params.sound == ToneGenerator::Sound::Soft)
    {
    }

    void SetTicket(std::shared_ptr<LibraryThreads::Ticket> ticket)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ticket = std::move(ticket);
    }

    // The GUI's side: picked up by the callback at its next block.
    void SetFrequency(double hz) { m_frequency.store(hz, std::memory_order_relaxed); }
    void SetVolume(double volume) { m_volume.store(volume, std::memory_order_relaxed); }
    void SetSound(ToneGenerator::Sound sound)
    {
        m_soft.store(sound == ToneGenerator::Sound::Soft, std::memory_order_relaxed);
    }

    // Waits until the opening is over (not Opening) or `deadline` passed.
    Phase WaitOpened(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_until(lock, deadline, [this] { return m_phase != Phase::Opening; });
        return m_phase;
    }

    bool WaitClosed(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_until(lock, deadline, [this] { return m_phase == Phase::Closed; });
    }

    Phase GetPhase() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_phase;
    }

    bool Active() const { return m_active.load(); }

    // Asks the keeper to fade the tone out and close the stream; returns at
    // once.
    void Close()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
    }

    // Stops waiting for the keeper: its thread is left to finish or not.
    void Abandon()
    {
        std::shared_ptr<LibraryThreads::Ticket> ticket;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ticket = m_ticket;
        }
        if (ticket)
        {
            ticket->Abandon();
        }
    }

    StatusText Error() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_error;
    }
    std::string DeviceName() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_deviceName;
    }
    StatusText FallbackNote() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_fallbackNote;
    }
    double SampleRate() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_sampleRate;
    }
    const ReferenceToneParams& Params() const { return m_params; }

    // The keeper's thread: open, keep, fade out, close.
    void Run();

private:
    // Initialises the library and opens the stream, holding the gate.
    // Returns why not; the library is left as it was found then.
    StatusText Open();
    // Waits for the fade-out to be heard, then stops and closes.
    void FadeOutAndClose();
    void SetPhase(Phase phase);

    static int Callback(const void* input, void* output, unsigned long frameCount,
                        const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                        void* userData);
    int OnBuffer(float* out, unsigned long frames);

    const ReferenceToneParams m_params;
    std::atomic<double> m_frequency;
    std::atomic<double> m_volume;
    std::atomic<bool> m_soft;
    std::atomic<bool> m_fadeOut{false};
    std::atomic<bool> m_active{false};

    // The keeper's thread only; the callback only while the stream runs.
    PaStream* m_stream = nullptr;
    int m_channels = 1;
    double m_latency = 0.0;
    std::optional<ToneGenerator> m_generator;
    bool m_threadNamed = false;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Phase m_phase = Phase::Opening;
    bool m_closing = false;
    StatusText m_error;
    std::string m_deviceName;
    StatusText m_fallbackNote;
    double m_sampleRate = 0.0;
    std::shared_ptr<LibraryThreads::Ticket> m_ticket;
};

void ReferenceTone::Session::SetPhase(Phase phase)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_phase = phase;
    }
    m_changed.notify_all();
}

StatusText ReferenceTone::Session::Open()
{
    SilenceDeviceProbing();
    const AudioLibraryGate gate(kAudioGateLimit);
    if (!gate.Held())
    {
        return AudioInputStream::NotAnsweringText();
    }
    const PaError init = Pa_Initialize();
    if (init != paNoError)
    {
        return StatusText::Verbatim(Pa_GetErrorText(init));
    }

    PaDeviceIndex device = paNoDevice;
    if (!m_params.deviceName.empty())
    {
        for (const auto& found : ListDevices(DeviceDirection::Output))
        {
            if (found.second == m_params.deviceName)
            {
                device = found.first;
            }
        }
    }
    StatusText fallbackNote;
    if (device == paNoDevice)
    {
        if (!m_params.deviceName.empty())
        {
            fallbackNote = {wxTRANSLATE("Output '%s' not found, using the system default"),
                            {m_params.deviceName}};
        }
        device = Pa_GetDefaultOutputDevice();
    }
    const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
    if (!info || info->maxOutputChannels < 1)
    {
        Pa_Terminate();
        return {wxTRANSLATE("No audio output device."), {}};
    }

    PaStreamParameters output{};
    output.device = device;
    output.channelCount = std::min(kMaxChannels, info->maxOutputChannels);
    output.sampleFormat = paFloat32;
    // The high latency: a steady tone gains nothing from quick reactions, and
    // larger transfers keep it free of dropouts on a busy machine. A new
    // frequency is heard a block later, well within the moment a player
    // takes to pluck the next string.
    output.suggestedLatency = info->defaultHighOutputLatency;
    output.hostApiSpecificStreamInfo = nullptr;

    const double rate = m_params.sampleRate > 0.0       ? m_params.sampleRate
                        : info->defaultSampleRate > 0.0 ? info->defaultSampleRate
                                                        : kFallbackSampleRate;
    // The generator is made before the stream exists, so the callback never
    // meets it half-made, and it fades in from the first block.
    m_generator.emplace(rate);
    m_generator->SetFrequency(m_frequency.load());
    m_generator->SetVolume(m_volume.load());
    m_generator->SetSound(m_soft.load() ? ToneGenerator::Sound::Soft : ToneGenerator::Sound::Sine);
    m_generator->Start();
    m_channels = output.channelCount;

    // The generator never exceeds full scale: no clipping needed.
    const PaError open =
        Pa_OpenStream(&m_stream, nullptr, &output, rate, paFramesPerBufferUnspecified, paClipOff,
                      &Session::Callback, this);
    if (open != paNoError)
    {
        m_stream = nullptr;
        Pa_Terminate();
        return StatusText::Verbatim(Pa_GetErrorText(open));
    }
    const PaStreamInfo* streamInfo = Pa_GetStreamInfo(m_stream);
    m_latency = streamInfo ? streamInfo->outputLatency : output.suggestedLatency;

    const std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceName = info->name ? info->name : "";
    m_fallbackNote = fallbackNote;
    m_sampleRate = rate;
    return StatusText();
}

void ReferenceTone::Session::Run()
{
    // Named, so a profiler or top -H shows which thread waits in the library.
    pthread_setname_np(pthread_self(), "qv-tone");
    StatusText error = Open();
    bool closing = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        closing = m_closing;
    }
    // A Start that stopped waiting has asked for the close already: the
    // tone must not sound after it was given up on.
    if (error.empty() && !closing)
    {
        const PaError start = Pa_StartStream(m_stream);
        if (start != paNoError)
        {
            error = StatusText::Verbatim(Pa_GetErrorText(start));
        }
    }
    const bool playing = error.empty() && !closing;
    m_active.store(playing);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_error = error;
        m_phase = playing ? Phase::Playing : Phase::Failed;
    }
    m_changed.notify_all();

    std::unique_lock<std::mutex> lock(m_mutex);
    while (playing && !m_closing)
    {
        m_changed.wait_for(lock, kActiveCheck);
        lock.unlock();
        m_active.store(Pa_IsStreamActive(m_stream) == 1);
        lock.lock();
    }
    lock.unlock();

    FadeOutAndClose();
    SetPhase(Phase::Closed);
}

void ReferenceTone::Session::FadeOutAndClose()
{
    if (!m_stream)
    {
        return; // Open left nothing open
    }
    m_fadeOut.store(true, std::memory_order_release);
    // The callback ends the stream once the fade is rendered, and the
    // library then plays out what it holds. Give that the fade, twice the
    // stream's latency and a quarter second for slow devices; a device that
    // takes no more audio is then aborted.
    const auto limit =
        std::chrono::steady_clock::now() +
        std::chrono::duration<double>(ToneGenerator::kRampSeconds + 2.0 * m_latency + 0.25);
    PaError active = Pa_IsStreamActive(m_stream);
    while (active == 1 && std::chrono::steady_clock::now() < limit)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        active = Pa_IsStreamActive(m_stream);
    }
    if (active == 1)
    {
        Pa_AbortStream(m_stream);
    }
    else
    {
        Pa_StopStream(m_stream);
    }
    m_active.store(false);

    // However long another call takes: a stream left open would keep the
    // device, and the library would count a user that is gone.
    const AudioLibraryGate gate;
    Pa_CloseStream(m_stream);
    m_stream = nullptr;
    Pa_Terminate();
}

int ReferenceTone::Session::Callback(const void*, void* output, unsigned long frameCount,
                                     const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
                                     void* userData)
{
    return static_cast<Session*>(userData)->OnBuffer(static_cast<float*>(output), frameCount);
}

int ReferenceTone::Session::OnBuffer(float* out, unsigned long frames)
{
    if (!m_threadNamed)
    {
        pthread_setname_np(pthread_self(), "qv-tone-audio");
        m_threadNamed = true;
    }
    ToneGenerator& generator = *m_generator;
    // Setting a value in force changes nothing, so all are applied anew.
    generator.SetFrequency(m_frequency.load(std::memory_order_relaxed));
    generator.SetVolume(m_volume.load(std::memory_order_relaxed));
    generator.SetSound(m_soft.load(std::memory_order_relaxed) ? ToneGenerator::Sound::Soft
                                                              : ToneGenerator::Sound::Sine);
    const bool fadeOut = m_fadeOut.load(std::memory_order_acquire);
    if (fadeOut)
    {
        generator.Stop();
    }
    generator.Render(out, frames, m_channels);
    return fadeOut && generator.Finished() ? paComplete : paContinue;
}

ReferenceTone::ReferenceTone() : m_threads(std::make_shared<LibraryThreads>()) {}

ReferenceTone::~ReferenceTone()
{
    m_threads->Refuse();
    const auto deadline = LibraryThreads::Clock::now() + kCloseLimit;
    if (m_session)
    {
        m_session->Close();
        m_closing.push_back(std::move(m_session));
    }
    for (const auto& session : m_closing)
    {
        session->Close();
    }
    m_threads->Finish(deadline);
}

StatusText ReferenceTone::CheckFrequency(double hz)
{
    if (std::isfinite(hz) && hz >= kMinFrequency && hz <= kMaxFrequency)
    {
        return StatusText();
    }
    return {wxTRANSLATE("The reference tone's frequency must be from %s to %s Hz."),
            {FormatNumber(kMinFrequency), FormatNumber(kMaxFrequency)}};
}

StatusText ReferenceTone::Start(const ReferenceToneParams& params, std::chrono::milliseconds limit)
{
    const StatusText problem = CheckFrequency(params.frequencyHz);
    if (!problem.empty())
    {
        return problem;
    }
    if (IsPlaying() && m_session->Params().deviceName == params.deviceName &&
        m_session->Params().sampleRate == params.sampleRate)
    {
        SetFrequency(params.frequencyHz);
        SetVolume(params.volume);
        SetSound(params.sound);
        return StatusText();
    }
    Stop(std::chrono::milliseconds(0));

    auto session = std::make_shared<Session>(params);
    auto ticket = m_threads->Launch([session] { session->Run(); });
    if (!ticket)
    {
        return {wxTRANSLATE("Cannot start the reference tone: no thread for it."), {}};
    }
    session->SetTicket(ticket);

    const auto deadline = LibraryThreads::Clock::now() + limit;
    switch (session->WaitOpened(deadline))
    {
    case Session::Phase::Playing:
        m_session = std::move(session);
        return StatusText();
    case Session::Phase::Opening:
        // Stuck in a sound server that does not answer: the keeper closes
        // what it may still open, and nobody waits for it.
        session->Close();
        session->Abandon();
        m_threads->Reap();
        return AudioInputStream::NotAnsweringText();
    default:
        m_threads->Reap();
        return session->Error();
    }
}

void ReferenceTone::SetFrequency(double hz)
{
    if (m_session && CheckFrequency(hz).empty())
    {
        m_session->SetFrequency(hz);
    }
}

void ReferenceTone::SetVolume(double volume)
{
    if (m_session)
    {
        m_session->SetVolume(volume);
    }
}

void ReferenceTone::SetSound(ToneGenerator::Sound sound)
{
    if (m_session)
    {
        m_session->SetSound(sound);
    }
}

bool ReferenceTone::Stop(std::chrono::milliseconds limit)
{
    if (m_session)
    {
        m_session->Close();
        m_closing.push_back(std::move(m_session));
    }
    const auto deadline = LibraryThreads::Clock::now() + limit;
    bool closed = true;
    for (const auto& session : m_closing)
    {
        closed = session->WaitClosed(deadline) && closed;
    }
    return !IsClosing() && closed;
}

bool ReferenceTone::IsPlaying() const
{
    return m_session && m_session->GetPhase() == Session::Phase::Playing && m_session->Active();
}

bool ReferenceTone::IsClosing()
{
    m_closing.erase(std::remove_if(m_closing.begin(), m_closing.end(),
                                   [](const std::shared_ptr<Session>& session)
                                   { return session->GetPhase() == Session::Phase::Closed; }),
                    m_closing.end());
    m_threads->Reap();
    return !m_closing.empty();
}

std::string ReferenceTone::GetDeviceName() const
{
    return m_session ? m_session->DeviceName() : std::string();
}

double ReferenceTone::GetSampleRate() const
{
    return m_session ? m_session->SampleRate() : 0.0;
}

StatusText ReferenceTone::GetFallbackNote() const
{
    return m_session ? m_session->FallbackNote() : StatusText();
}

std::shared_future<ReferenceTone::DeviceList> ReferenceTone::ListOutputDevices()
{
    auto promise = std::make_shared<std::promise<DeviceList>>();
    std::shared_future<DeviceList> result = promise->get_future().share();
    const auto ticket = m_threads->Launch([promise] { promise->set_value(OutputDeviceNames()); });
    if (ticket)
    {
        // The caller waits for the list, not the tone: a listing stuck in the
        // library never holds up a Stop or the program's end.
        ticket->Abandon();
    }
    else
    {
        promise->set_value(std::nullopt);
    }
    return result;
}

ReferenceTone::DeviceList ReferenceTone::OutputDeviceNames()
{
    return DeviceNames(DeviceDirection::Output);
}
