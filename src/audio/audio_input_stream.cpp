#include "audio/audio_input_stream.h"

#include "audio/audio_devices.h"
#include "audio/library_threads.h"
#include "audio/shared_measurement.h"

#include <pthread.h>
#include <wx/thread.h>
#include <wx/translation.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

AudioInputStream::AudioInputStream(SharedMeasurement* shared, int frameLength, int channels,
                                   int sampleRate, int framesPerBuffer, Device device,
                                   const Options& options)
    : m_shared(shared), m_channels(channels), m_frameSamples(frameLength * channels),
      m_sampleRate(sampleRate), m_framesPerBuffer(framesPerBuffer), m_levelCoefficients(sampleRate),
      m_frames(m_frameSamples, options.hop * channels)
{
    m_ring.set_capacity(2 * static_cast<std::size_t>(std::max(m_frameSamples, 0)));
    m_newestFrame = m_frames.Hop() < m_frames.Length();

    if (device == Device::DefaultInput)
    {
        OpenInput(options);
    }
}

AudioInputStream::~AudioInputStream()
{
    if (m_stream || m_initialised)
    {
        Stop();
        Close();
    }
}

const StatusText& AudioInputStream::NotAnsweringText()
{
    static const StatusText text{wxTRANSLATE("the audio system does not answer"), {}};
    return text;
}

void AudioInputStream::SetError(int error, const StatusText& text)
{
    m_lastError = error;
    if (error != paNoError && m_errorText.empty())
    {
        m_errorText = text.empty() ? StatusText::Verbatim(Pa_GetErrorText(error)) : text;
    }
}

std::optional<std::vector<std::string>> AudioInputStream::InputDeviceNames()
{
    return DeviceNames(DeviceDirection::Input);
}

void AudioInputStream::OpenInput(const Options& options)
{
    // Every opening initialises PortAudio anew and Close terminates it again,
    // so each measurement sees the devices present at its start: one plugged
    // in after the program started is found, and the default input is the
    // current one. (While the reference tone plays, the library stays
    // initialised and keeps the list it made then; see audio_devices.h.)
    SilenceDeviceProbing();
    const AudioLibraryGate gate(kAudioGateLimit);
    if (!gate.Held())
    {
        SetError(paTimedOut, NotAnsweringText());
        return;
    }
    const PaError init = Pa_Initialize();
    SetError(init);
    if (init != paNoError)
    {
        return;
    }
    m_initialised = true;

    PaDeviceIndex device = paNoDevice;
    for (const auto& found : ListDevices(DeviceDirection::Input))
    {
        m_devicesFound.push_back(found.second);
        if (!options.deviceName.empty() && found.second == options.deviceName)
        {
            device = found.first;
        }
    }
    if (device == paNoDevice)
    {
        if (!options.deviceName.empty())
        {
            m_fallbackNote = {wxTRANSLATE("Input '%s' not found, using the system default"),
                              {options.deviceName}};
        }
        device = Pa_GetDefaultInputDevice();
    }
    const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
    if (!info)
    {
        SetError(paDeviceUnavailable, {wxTRANSLATE("no audio input device found"), {}});
        return;
    }
    m_deviceName = info->name ? info->name : "";

    m_inputParameters.device = device;
    m_inputParameters.channelCount = m_channels;
    m_inputParameters.sampleFormat = paFloat32;
    m_inputParameters.suggestedLatency = options.latency == Latency::Low
                                             ? info->defaultLowInputLatency
                                             : info->defaultHighInputLatency;
    m_inputParameters.hostApiSpecificStreamInfo = nullptr;

    const PaError open =
        Pa_OpenStream(&m_stream, &m_inputParameters, nullptr, static_cast<double>(m_sampleRate),
                      static_cast<unsigned long>(m_framesPerBuffer), paClipOff,
                      &AudioInputStream::PaCallback, this);
    SetError(open);
    if (open != paNoError)
    {
        m_stream = nullptr;
    }
}

int AudioInputStream::Start()
{
    m_stopRequested.store(false);
    if (!m_stream)
    {
        // Keep the reason the open failed; starting cannot add to it.
        if (m_errorText.empty())
        {
            SetError(paBadStreamPtr);
        }
        return paBadStreamPtr;
    }
    const PaError result = Pa_StartStream(m_stream);
    SetError(result);
    return result;
}

void AudioInputStream::Stop()
{
    m_stopRequested.store(true);
    if (!m_stream)
    {
        return;
    }

    // The callback ends the stream at its next block. Give it a few block
    // periods (and never less than a quarter second, for slow devices);
    // a device that delivers nothing any more is then aborted.
    const double blockSeconds =
        m_sampleRate > 0 ? static_cast<double>(m_framesPerBuffer) / m_sampleRate : 0.0;
    const auto limit = std::chrono::steady_clock::now() +
                       std::chrono::duration<double>(std::max(0.25, 8 * blockSeconds));
    PaError active = Pa_IsStreamActive(m_stream);
    while (active == 1 && std::chrono::steady_clock::now() < limit)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        active = Pa_IsStreamActive(m_stream);
    }
    m_lastError = active == 1 ? Pa_AbortStream(m_stream) : Pa_StopStream(m_stream);
}

void AudioInputStream::Close()
{
    if (!m_stream && !m_initialised)
    {
        m_ring.clear();
        m_ring.set_capacity(0);
        return;
    }
    // However long another call takes: a stream left open would keep the
    // device, and the library would count a user that is gone.
    const AudioLibraryGate gate;
    if (m_stream)
    {
        m_lastError = Pa_CloseStream(m_stream);
        m_stream = nullptr;
    }
    if (m_initialised)
    {
        Pa_Terminate();
        m_initialised = false;
    }
    m_ring.clear();
    m_ring.set_capacity(0);
}

bool AudioInputStream::TakeFrame(std::vector<double>& frame, long long* endSample)
{
    if (m_shared->bufferMutex.Lock() != wxMUTEX_NO_ERROR)
    {
        return false;
    }
    bool taken = false;
    const std::size_t n = static_cast<std::size_t>(m_frameSamples);
    long long end = m_ringEnd;
    if (m_newestFrame && n > 0 && m_ring.size() >= n)
    {
        frame.assign(m_ring.end() - static_cast<std::ptrdiff_t>(n), m_ring.end());
        m_ring.clear();
        taken = true;
    }
    else if (!m_newestFrame && n > 0 && m_ring.size() > n)
    {
        // The oldest frame ends where the newer samples behind it begin.
        end -= static_cast<long long>(m_ring.size() - n);
        frame.assign(m_ring.begin(), m_ring.begin() + static_cast<std::ptrdiff_t>(n));
        m_ring.erase_begin(n);
        taken = true;
    }
    m_shared->bufferMutex.Unlock();
    if (taken && endSample != nullptr)
    {
        *endSample = end / std::max(m_channels, 1);
    }
    return taken;
}

bool AudioInputStream::TakeLevelUpdate()
{
    return m_levelPending.exchange(false, std::memory_order_acq_rel);
}

int AudioInputStream::PaCallback(const void* input, void* output, unsigned long frameCount,
                                 const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags statusFlags,
                                 void* userData)
{
    auto* stream = static_cast<AudioInputStream*>(userData);
    if (!stream->m_threadNamed)
    {
        // Once, so a profiler or top -H can tell the audio thread apart.
        pthread_setname_np(pthread_self(), "qv-audio");
        stream->m_threadNamed = true;
    }
    if ((statusFlags & paInputOverflow) != 0)
    {
        stream->m_overflows.fetch_add(1, std::memory_order_relaxed);
    }
    return stream->OnAudioBuffer(input, output, frameCount);
}

bool AudioInputStream::IsActive() const
{
    return m_stream != nullptr && Pa_IsStreamActive(m_stream) == 1;
}

void AudioInputStream::PushFrame()
{
    if (m_shared->bufferMutex.TryLock() != wxMUTEX_NO_ERROR)
    {
        return; // the consumer is busy: this frame is dropped
    }
    // The ring was sized at open; pushing into a full ring overwrites its
    // oldest samples in place, so this allocates nothing.
    for (const float x : m_frames.Frame())
    {
        m_ring.push_back(x);
    }
    m_ringEnd = (m_frames.Completed() - 1) * m_frames.Hop() + m_frames.Length();
    m_shared->bufferMutex.Unlock();
    m_frameReady.Post();
}

int AudioInputStream::OnAudioBuffer(const void* input, void*, unsigned long frameCount)
{
    const auto* samples = static_cast<const float*>(input);
    unsigned long i = 0;
    if (!m_heard)
    {
        // A recording can begin with exact zeros (what the sound server's
        // buffer held before the stream started) before the input itself. A
        // frame that begins with them holds a sound that seems to start in
        // its middle, which reads a few cents off, so frames begin with the
        // first sample actually heard. A live microphone is never exactly
        // zero for long.
        while (samples && i < frameCount && samples[i] == 0.0f)
        {
            ++i;
        }
        m_heard = samples && i < frameCount;
        if (!m_heard)
        {
            i = frameCount;
        }
    }
    for (; i < frameCount; ++i)
    {
        // Without an input buffer the frame gets silence and the level
        // stays where it was.
        const float x = samples ? samples[i] : 0.0f;
        if (samples)
        {
            FollowLevel(x, m_levelCoefficients.attack, m_levelCoefficients.release);
        }
        if (m_frames.Add(x))
        {
            PushFrame();
        }
    }

    m_level = LevelDb(CurrentLevelEnvelope());
    if (m_shared->resultMutex.TryLock() == wxMUTEX_NO_ERROR)
    {
        m_shared->levelDb = m_level;
        m_shared->resultMutex.Unlock();
    }
    // The processing thread passes the news on to the window; posting a GUI
    // event from here would allocate and lock on the audio thread.
    m_levelPending.store(true, std::memory_order_release);
    m_blocks.fetch_add(1, std::memory_order_release);

    return m_stopRequested.load() ? paComplete : paContinue;
}
