#include "audio/settings_hand_over.h"

#include <utility>

void SettingsHandOver::Post(SettingsValues values)
{
    // The copy was made by the caller, outside the lock; the old one, if
    // any, is freed after it.
    std::optional<SettingsValues> replaced(std::move(values));
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.swap(replaced);
    }
}

std::optional<SettingsValues> SettingsHandOver::Take()
{
    std::optional<SettingsValues> taken;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.swap(taken);
    }
    return taken;
}
