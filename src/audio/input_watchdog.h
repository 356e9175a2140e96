#pragma once

#include <chrono>

// Decides when a running audio input counts as lost: when no block has
// arrived for ten block periods (and never less than half a second, so a
// busy machine's scheduling hiccups do not count), or when the audio library
// no longer runs the stream. A new stream gets longer for its first block:
// sound servers take a while to deliver the first samples of a device that
// was idle. Plain logic over counts and times, so it can be tried without a
// device.
class InputWatchdog
{
public:
    using Clock = std::chrono::steady_clock;

    explicit InputWatchdog(double blockSeconds);

    // A new stream started at `now`; its block count starts at zero.
    void Restart(Clock::time_point now);
    // True when the input is lost, given the stream's block count so far and
    // whether it is still active.
    bool Lost(unsigned long blocks, bool active, Clock::time_point now);

    double SilenceLimitSeconds() const { return m_limit.count(); }
    double FirstBlockLimitSeconds() const { return m_firstLimit.count(); }

private:
    std::chrono::duration<double> m_limit;
    std::chrono::duration<double> m_firstLimit;
    unsigned long m_blocks = 0;
    Clock::time_point m_lastBlock{};
};

// Counts input overflows over a sliding stretch of time and says when they
// are frequent enough to tell the user: the machine is too busy for the
// audio, and notes may be missed.
class OverflowMeter
{
public:
    using Clock = std::chrono::steady_clock;

    // How many overflows within `window` count as frequent.
    OverflowMeter(unsigned long frequent, std::chrono::seconds window);

    // Called now and then with the stream's overflow count so far. True at
    // most once per window, when the overflows of the window reached the
    // limit; `count` is then how many there were.
    bool Frequent(unsigned long total, Clock::time_point now, unsigned long& count);
    // A new stream starts counting from zero.
    void Restart(Clock::time_point now);

private:
    unsigned long m_frequent;
    std::chrono::seconds m_window;
    unsigned long m_windowStartTotal = 0;
    Clock::time_point m_windowStart{};
};
