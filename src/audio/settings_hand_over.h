#pragma once

#include "core/settings_values.h"

#include <mutex>
#include <optional>

// Settings the window hands to a running measurement, waiting for the
// measuring thread to take them between two frames. Only the newest copy
// counts: one handed over before the last was taken replaces it, so a burst
// of dialog closings reopens the stream once at most. The lock is held only
// to move a copy in or out, never while anything waits or allocates.
class SettingsHandOver
{
public:
    // Any thread (the window's): from now on these are the run's settings.
    void Post(SettingsValues values);
    // The measuring thread: the settings posted since the last call, if any.
    std::optional<SettingsValues> Take();

private:
    std::mutex m_mutex;
    std::optional<SettingsValues> m_pending;
};
