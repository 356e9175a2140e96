#pragma once

#include <semaphore.h>

#include <chrono>

// Wakes the processing thread when the audio callback has completed a frame.
// Posting is one atomic operation on a POSIX semaphore: it neither blocks
// nor allocates, so the callback may do it; the thread sleeps until a post
// or a timeout instead of polling.
class FrameSignal
{
public:
    FrameSignal();
    ~FrameSignal();
    FrameSignal(const FrameSignal&) = delete;
    FrameSignal& operator=(const FrameSignal&) = delete;

    // From the audio callback.
    void Post();
    // Waits for a post or until `timeout` has passed; true after a post.
    // Posts that came meanwhile are all taken, so one wake serves them all.
    bool Wait(std::chrono::milliseconds timeout);

private:
    sem_t m_semaphore;
};
