#include "audio/input_watchdog.h"

#include <algorithm>

namespace
{
constexpr int kSilentBlocks = 10;
constexpr double kMinSilenceSeconds = 0.5;
constexpr double kFirstBlockSeconds = 3.0;
} // namespace

InputWatchdog::InputWatchdog(double blockSeconds)
    : m_limit(std::max(kMinSilenceSeconds, kSilentBlocks * blockSeconds)),
      m_firstLimit(std::max(kFirstBlockSeconds, m_limit.count()))
{
}

void InputWatchdog::Restart(Clock::time_point now)
{
    m_blocks = 0;
    m_lastBlock = now;
}

bool InputWatchdog::Lost(unsigned long blocks, bool active, Clock::time_point now)
{
    if (!active)
    {
        return true;
    }
    if (blocks != m_blocks)
    {
        m_blocks = blocks;
        m_lastBlock = now;
        return false;
    }
    return now - m_lastBlock > (m_blocks == 0 ? m_firstLimit : m_limit);
}

OverflowMeter::OverflowMeter(unsigned long frequent, std::chrono::seconds window)
    : m_frequent(frequent), m_window(window)
{
}

void OverflowMeter::Restart(Clock::time_point now)
{
    m_windowStartTotal = 0;
    m_windowStart = now;
}

bool OverflowMeter::Frequent(unsigned long total, Clock::time_point now, unsigned long& count)
{
    if (now - m_windowStart < m_window)
    {
        return false;
    }
    count = total - m_windowStartTotal;
    m_windowStartTotal = total;
    m_windowStart = now;
    return count >= m_frequent;
}
