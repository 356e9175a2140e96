#pragma once

#include "audio/status_text.h"
#include "audio/tone_generator.h"

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LibraryThreads;

// What the reference tone plays, and where.
struct ReferenceToneParams
{
    double frequencyHz = 440.0;
    // 0 ... 1 of full volume (ToneGenerator::kFullVolumePeakDb at the peak).
    double volume = 0.5;
    ToneGenerator::Sound sound = ToneGenerator::Sound::Sine;
    // The output device by name; empty for the default output.
    std::string deviceName;
    // Samples per second; 0 for the device's own rate (48000 Hz when it
    // names none).
    double sampleRate = 0.0;
};

// The pitch pipe: a tone the player switches on to tune by ear, played on
// an output device until switched off. It never starts by itself.
//
// Every call into the audio library is made by a thread of its own (a
// LibraryThreads job that opens the stream, keeps it and closes it), as for
// the measured input: a sound server that hangs holds that thread only.
// Starting waits for the opening up to a limit; stopping fades the tone out
// and waits for the close only up to a limit, the rest going on in the
// background. The stream's callback renders from a ToneGenerator of its own
// and learns of changes through atomics: it allocates nothing and takes no
// lock. PortAudio is initialised the way the input does it (see
// audio_devices.h), so the tone and a measurement run side by side.
//
// All members are for the GUI thread.
class ReferenceTone
{
public:
    using DeviceList = std::optional<std::vector<std::string>>;

    // The frequencies Start accepts.
    static constexpr double kMinFrequency = 1.0;
    static constexpr double kMaxFrequency = 20000.0;
    // How long Start waits for the device by default: longer than a call
    // into the library waits for another (kAudioGateLimit), so that a busy
    // library is told apart from a slow opening.
    static constexpr std::chrono::milliseconds kOpenLimit{3000};
    // How long Stop waits for the fade-out and the close by default.
    static constexpr std::chrono::milliseconds kCloseLimit{500};

    ReferenceTone();
    // Fades out, waits for the close up to kCloseLimit, and gives up on what
    // is still stuck then.
    ~ReferenceTone();
    ReferenceTone(const ReferenceTone&) = delete;
    ReferenceTone& operator=(const ReferenceTone&) = delete;

    // Opens the output and fades the tone in. Empty when it plays, else why
    // not ("No audio output device.", the audio library's own words, or
    // that the audio system does not answer within `limit`). While a tone
    // plays on the same device at the same rate, this only changes its
    // frequency, volume and sound; otherwise that tone stops first.
    StatusText Start(const ReferenceToneParams& params,
                     std::chrono::milliseconds limit = kOpenLimit);

    // While playing: at the next block, the frequency without a jump in the
    // waveform, the volume and sound along a short ramp.
    void SetFrequency(double hz);
    void SetVolume(double volume);
    void SetSound(ToneGenerator::Sound sound);

    // Fades out and closes the stream. True when it closed within `limit`;
    // otherwise the close goes on in the background. Not playing from the
    // moment it is called.
    bool Stop(std::chrono::milliseconds limit = kCloseLimit);

    // Started, and the audio library still runs the stream (a sound server
    // that went away ends it).
    bool IsPlaying() const;
    // A stopped tone whose stream has not closed yet.
    bool IsClosing();

    // While playing: the device and rate it plays on, and the note set when
    // the device asked for was not found ("Output 'X' not found, using the
    // system default").
    std::string GetDeviceName() const;
    double GetSampleRate() const;
    StatusText GetFallbackNote() const;

    // The output devices, listed on a thread of its own (the library may
    // hang in a sound server that does not answer); none when the library
    // could not be asked. The caller waits as long as it sees fit.
    std::shared_future<DeviceList> ListOutputDevices();
    // The same on the caller's thread: never from the GUI thread.
    static DeviceList OutputDeviceNames();

    // Why a frequency cannot be played; empty when it can.
    static StatusText CheckFrequency(double hz);

private:
    class Session;

    std::shared_ptr<LibraryThreads> m_threads;
    std::shared_ptr<Session> m_session;
    // Sessions stopped without waiting for their close.
    std::vector<std::shared_ptr<Session>> m_closing;
};
