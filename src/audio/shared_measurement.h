#pragma once

#include "audio/settings_hand_over.h"
#include "audio/status_text.h"

#include "measure/reading.h"

#include <wx/thread.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class wxEvtHandler;

// Command-event ids the worker side posts to the main window. They are not
// window ids: events of the menu-selected type carry them without a payload.
enum
{
    ID_MEASUREMENT_UPDATE = 100,
    ID_LEVEL_UPDATE = 101,
    // The audio input could not be opened or started; errorText says why.
    ID_MEASUREMENT_ERROR = 102,
    // No audio arrives any more; errorText says why where that is known.
    ID_INPUT_LOST = 103,
    // Audio arrives again after a loss or a failed start.
    ID_INPUT_RESUMED = 104,
    // The input reports overflows often; errorText says how often.
    ID_INPUT_OVERFLOWS = 105,
    // A thread that talked to the audio library has ended (a stream closed,
    // a device listing done): a Stop that stopped waiting may be over.
    ID_MEASUREMENT_ENDED = 106,
    // The input was opened; deviceText names it (or says it replaces a
    // device that was not found).
    ID_INPUT_DEVICE = 107
};

// Where the events of a measurement go: the window, until it is gone. Shared
// by every run of one owner and by the threads of those runs, which may
// outlive the window.
class EventTarget
{
public:
    explicit EventTarget(wxEvtHandler* sink) : m_sink(sink) {}

    // No event is queued from now on.
    void Clear();
    // Queues a command event with `id` and `serial` (its GetInt()), if there
    // still is a window. Safe from any thread but the audio callback (it
    // allocates).
    void Post(int id, int serial);

private:
    std::mutex m_mutex;
    wxEvtHandler* m_sink;
};

// Hand-over record of one measuring run between the audio callback, the
// measuring thread and the GUI thread. bufferMutex guards the stream's
// sample ring; resultMutex guards the result values below; newSettings has
// its own. Nobody holds two of them at once.
//
// A thread whose audio teardown hangs may outlive the run and the window, so
// the record lives as long as anyone needs it.
struct SharedMeasurement
{
    SharedMeasurement() = default;
    SharedMeasurement(std::shared_ptr<EventTarget> target, int serial)
        : m_target(std::move(target)), m_serial(serial)
    {
    }

    wxMutex bufferMutex;
    wxMutex resultMutex;
    // The latest reading; its level is the one below, which the audio
    // callback keeps up to date between readings.
    Reading reading;
    double levelDb = -100.0;
    // The string the player locked (index in the instrument's list), -1 for
    // none; set by the window, read by the measuring thread every frame.
    std::atomic<int> lockedString{-1};
    // The window shows the strum view: every string is read as well (set
    // by the window, read by the measuring thread every frame). Reading a
    // strum costs several times a note's analysis, so only while it shows.
    std::atomic<bool> strumWanted{false};
    StatusText errorText;
    StatusText deviceText;
    // The input devices the last opening found, for the settings dialog
    // (which must not ask the audio library itself while a stream is open).
    std::vector<std::string> devicesFound;
    // Settings changed while the run measures, on their way to the measuring
    // thread; guarded by a lock of its own.
    SettingsHandOver newSettings;

    // Queues a command event with `id` to the window, tagged with the run's
    // serial, so the window can tell a late event of an earlier run. Safe
    // from any thread but the audio callback (it allocates).
    void PostEvent(int id);
    // errorText := text, then PostEvent(id).
    void PostText(int id, const StatusText& text);

private:
    std::shared_ptr<EventTarget> m_target;
    int m_serial = 0;
};
