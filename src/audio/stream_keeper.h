#pragma once

#include "audio/audio_input_stream.h"
#include "audio/library_threads.h"
#include "audio/status_text.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SharedMeasurement;

// What a stream is opened with: a change of any of it needs a new stream.
struct StreamSettings
{
    int frameLength = 0;
    int sampleRate = 0;
    int framesPerBuffer = 0;
    AudioInputOptions options;

    bool operator==(const StreamSettings& other) const
    {
        return frameLength == other.frameLength && sampleRate == other.sampleRate &&
               framesPerBuffer == other.framesPerBuffer && options == other.options;
    }
    bool operator!=(const StreamSettings& other) const { return !(*this == other); }
};

// One audio input stream and the thread that makes every call into the audio
// library for it: it opens and starts the stream, watches whether the library
// still runs it, and stops and closes it when asked. Whoever uses the stream
// (the measuring thread) only reads the samples and counts the callback
// leaves, which never wait for the library; so when the library hangs, only
// this keeper's thread hangs with it, and it can be given up on.
class StreamKeeper
{
public:
    enum class Phase
    {
        Opening,
        // Started; Stream() may be read.
        Running,
        // Could not be opened or started; Error() says why.
        Failed,
        // Stopped and closed (after Running or Failed).
        Closed
    };

    // Starts the keeper's thread in `threads`; null when no thread could be
    // had (the pool refuses at the program's end).
    static std::shared_ptr<StreamKeeper> Open(LibraryThreads& threads,
                                              std::shared_ptr<SharedMeasurement> shared,
                                              const StreamSettings& settings);

    StreamKeeper(std::shared_ptr<SharedMeasurement> shared, const StreamSettings& settings);
    StreamKeeper(const StreamKeeper&) = delete;
    StreamKeeper& operator=(const StreamKeeper&) = delete;

    Phase GetPhase() const { return m_phase.load(); }
    // Once Failed: why.
    StatusText Error() const;
    // Once Running: the stream's samples and counters. Not after Close.
    AudioInputStream& Stream() { return *m_stream; }
    // Whether the library still runs the stream, as the keeper last asked.
    bool Active() const { return m_active.load(); }

    // Asks the keeper to stop and close the stream; returns at once. The
    // stream must not be used from then on.
    void Close();
    // Stops waiting for the keeper: its thread is left to finish or not.
    void Abandon();

    // The keeper's thread: open, watch, close.
    void Run();

private:
    std::shared_ptr<SharedMeasurement> m_shared;
    StreamSettings m_settings;
    std::shared_ptr<LibraryThreads::Ticket> m_ticket;
    std::unique_ptr<AudioInputStream> m_stream;
    std::atomic<Phase> m_phase{Phase::Opening};
    std::atomic<bool> m_active{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_closeAsked;
    bool m_closing = false;
    StatusText m_error;
};
