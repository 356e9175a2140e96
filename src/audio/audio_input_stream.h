#pragma once

#include "audio/frame_signal.h"
#include "audio/status_text.h"
#include "measure/frame_assembler.h"
#include "measure/level_follower.h"

#include <boost/circular_buffer.hpp>
#include <portaudio.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct SharedMeasurement;

// The input latency asked of the device: its low one (quick reactions) or
// its high one (fewer, larger transfers; for saving power).
enum class InputLatency
{
    Low,
    High
};

// How an input stream records, beyond the frame length and sample rate.
struct AudioInputOptions
{
    InputLatency latency = InputLatency::Low;
    // A new frame every `hop` samples per channel (overlapping frames); 0 for
    // one frame, no overlap.
    int hop = 0;
    // The input device by name; empty for the default input.
    std::string deviceName;

    bool operator==(const AudioInputOptions& other) const
    {
        return latency == other.latency && hop == other.hop && deviceName == other.deviceName;
    }
};

// Records mono float audio from an input device (the default one unless
// asked for another), cuts it into frames of a fixed length (a new one every
// hop samples) and keeps the newest two frames in a ring for the processing
// thread. The same callback follows the peak level and publishes it in dB.
//
// The callback runs on PortAudio's thread: it allocates nothing, takes the
// two mutexes of SharedMeasurement only with TryLock (a busy lock skips the
// step) and never holds both.
class AudioInputStream
{
public:
    // Tests feed OnAudioBuffer themselves and open no device.
    enum class Device
    {
        DefaultInput,
        None
    };

    using Latency = InputLatency;
    using Options = AudioInputOptions;

    AudioInputStream(SharedMeasurement* shared, int frameLength, int channels, int sampleRate,
                     int framesPerBuffer, Device device = Device::DefaultInput,
                     const Options& options = Options());

    // The names of the input devices the audio library finds now, or none
    // when it could not be asked (it failed to start, or another call into
    // it did not return in time). It may block as long as a hung sound
    // server: never call it from the GUI thread.
    static std::optional<std::vector<std::string>> InputDeviceNames();
    // Why an opening failed when the audio library was busy with a call
    // that does not return.
    static const StatusText& NotAnsweringText();
    ~AudioInputStream();

    AudioInputStream(const AudioInputStream&) = delete;
    AudioInputStream& operator=(const AudioInputStream&) = delete;

    int Start();
    // Asks the callback to finish and waits a few callback periods for it;
    // a device that has stopped delivering is then aborted, so Stop never
    // hangs.
    void Stop();
    void Close();

    bool IsOpen() const { return m_stream != nullptr; }
    int GetLastError() const { return m_lastError; }
    // Why the stream could not be opened or started; empty while all is well.
    const StatusText& GetErrorText() const { return m_errorText; }
    // The name of the device the stream records from, once open.
    const std::string& GetDeviceName() const { return m_deviceName; }
    // Set when the device asked for was not found and the default input is
    // used instead: "Input 'X' not found, using the system default".
    const StatusText& GetFallbackNote() const { return m_fallbackNote; }
    // The input devices found when the stream was opened.
    const std::vector<std::string>& GetDevicesFound() const { return m_devicesFound; }

    // Consumer side, for the processing thread. With one frame per hop (the
    // default): when the ring holds more than one frame, moves the oldest
    // frame into `frame` and returns true. With overlapping frames: moves
    // the newest complete frame and drops older ones, so a thread that falls
    // behind catches up instead of queueing. `endSample`, when given, gets
    // the stream's sample count at the frame's end: a clock that runs on
    // from frame to frame (the strobe's phase reference).
    bool TakeFrame(std::vector<double>& frame, long long* endSample = nullptr);
    // True once after each block the callback has handled since the last
    // call: a new level is waiting to be shown.
    bool TakeLevelUpdate();
    // Sleeps until the callback has completed a frame (true) or `timeout`
    // has passed (false).
    bool WaitForFrame(std::chrono::milliseconds timeout) { return m_frameReady.Wait(timeout); }

    // For the processing thread's watchdog: blocks the callback has handled
    // so far, whether PortAudio still runs the stream, and how many blocks
    // came with an input overflow (samples lost before they reached us).
    unsigned long BlocksReceived() const { return m_blocks.load(std::memory_order_acquire); }
    bool IsActive() const;
    unsigned long InputOverflows() const { return m_overflows.load(std::memory_order_relaxed); }

    static int PaCallback(const void* input, void* output, unsigned long frameCount,
                          const PaStreamCallbackTimeInfo* timeInfo,
                          PaStreamCallbackFlags statusFlags, void* userData);
    int OnAudioBuffer(const void* input, void* output, unsigned long frameCount);

private:
    void OpenInput(const Options& options);
    void SetError(int error, const StatusText& text = StatusText());
    void PushFrame();

    SharedMeasurement* m_shared;
    PaStreamParameters m_inputParameters{};
    PaStream* m_stream = nullptr;
    bool m_initialised = false;
    int m_lastError = paNoError;
    StatusText m_errorText;
    std::string m_deviceName;
    StatusText m_fallbackNote;
    std::vector<std::string> m_devicesFound;
    bool m_newestFrame = false;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_levelPending{false};
    std::atomic<unsigned long> m_blocks{0};
    std::atomic<unsigned long> m_overflows{0};
    int m_channels;
    int m_frameSamples;
    int m_sampleRate;
    int m_framesPerBuffer;
    double m_level = 0.0;
    LevelMeterCoefficients m_levelCoefficients;
    FrameAssembler<float> m_frames;
    boost::circular_buffer<float> m_ring;
    // The stream's sample count at the end of the newest frame in the ring;
    // guarded by bufferMutex like the ring.
    long long m_ringEnd = 0;
    FrameSignal m_frameReady;
    bool m_threadNamed = false;
    // A sample that was not an exact zero has arrived: frames are built
    // from here on.
    bool m_heard = false;
};
