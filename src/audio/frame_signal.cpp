#include "audio/frame_signal.h"

#include <cerrno>
#include <ctime>

FrameSignal::FrameSignal()
{
    sem_init(&m_semaphore, 0, 0);
}

FrameSignal::~FrameSignal()
{
    sem_destroy(&m_semaphore);
}

void FrameSignal::Post()
{
    sem_post(&m_semaphore);
}

bool FrameSignal::Wait(std::chrono::milliseconds timeout)
{
    // The monotonic clock, so a change of the wall clock neither cuts the
    // wait short nor stretches it.
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    const long long nanoseconds =
        until.tv_nsec + std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();
    until.tv_sec += static_cast<time_t>(nanoseconds / 1000000000LL);
    until.tv_nsec = static_cast<long>(nanoseconds % 1000000000LL);
    int result = 0;
    while ((result = sem_clockwait(&m_semaphore, CLOCK_MONOTONIC, &until)) != 0 && errno == EINTR)
    {
    }
    if (result != 0)
    {
        return false;
    }
    while (sem_trywait(&m_semaphore) == 0)
    {
    }
    return true;
}
