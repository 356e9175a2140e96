#pragma once

#include "audio/shared_measurement.h"
#include "audio/status_text.h"

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class LibraryThreads;
struct SettingsValues;
class StopFlag;
class wxCommandEvent;
class wxEvtHandler;

// The life of the measuring run, from one place: it starts the measuring
// thread, stops it, waits for the audio teardown only up to a deadline, gives
// up on one that is stuck in the audio library, refuses new work once the
// program is ending, and says what state the run is in. The measuring thread
// itself retries a lost input (MeasuringLoop). The window only asks it to
// start and stop and shows what it reports: the events the run posts to
// `sink` (ID_MEASUREMENT_UPDATE and the rest, each carrying the run's serial
// as its int) and the readings and texts read here.
//
// All members are for the GUI thread.
class MeasurementRun
{
public:
    enum class State
    {
        Idle,
        Measuring,
        // Stopped, but the audio teardown goes on in the background; ends
        // with an ID_MEASUREMENT_ENDED event.
        Stopping
    };

    using DeviceList = std::optional<std::vector<std::string>>;

    explicit MeasurementRun(wxEvtHandler* sink);
    // Shuts down without waiting, if Shutdown was not called.
    ~MeasurementRun();
    MeasurementRun(const MeasurementRun&) = delete;
    MeasurementRun& operator=(const MeasurementRun&) = delete;

    // Starts measuring with the settings as they are now. Empty when it
    // runs (or already ran), else why it cannot. A teardown of an earlier
    // run still going on is given up on: it is not waited for again.
    StatusText Start();
    // While measuring: from the next frame on, the run measures with
    // `settings` (a new stream when the device, rate, frame length, hop or
    // block size changed). Settings the settings check refuses never reach
    // the run: it goes on with the ones it has, and the text says which keys
    // were refused. Empty when taken, and when idle (Start reads the record
    // afresh).
    StatusText ApplySettings(const SettingsValues& settings);
    // Ends the run: the measuring thread at once, the audio teardown within
    // `limit`. Idle when the stream closed in time, else Stopping.
    State Stop(std::chrono::milliseconds limit);
    // After a Stop: a teardown that has still not ended is stuck in the
    // audio library (or in a server that hangs for good) and is given up on,
    // as the next Start would; the run is Idle then. Nothing while measuring.
    void GiveUpTeardown();
    // At the program's end: no thread is started from now on, the run is
    // stopped and its teardown waited for up to `limit`, and what is still
    // stuck then is given up on. No event is posted after it.
    void Shutdown(std::chrono::milliseconds limit);

    State GetState();
    // Whether `event` comes from the run that measures now; events of an
    // earlier run may still be queued after a Stop.
    bool IsCurrent(const wxCommandEvent& event) const;

    ::Reading GetReading() const;

    // Every reading goes to the instrument's string `index` (list order);
    // -1 lets the readings choose. Kept for the runs that follow.
    void LockString(int index);
    // Every string of the instrument is read as well (for the strum view);
    // kept for the runs that follow.
    void SetStrumWanted(bool wanted);
    // Why the input is missing or was lost, how many overflows, etc.: the
    // text that came with the last event that has one.
    StatusText GetErrorText() const;
    // The device being measured, or why another one is.
    StatusText GetDeviceText() const;

    // The input devices, listed on a thread of its own (the audio library
    // may hang in a sound server that does not answer). While measuring, the
    // list the run's opening found; none when the library could not be
    // asked. The caller waits for the result as long as it sees fit.
    std::shared_future<DeviceList> ListInputDevices();

    // Threads given up on in this process that have not returned (for the
    // program's exit).
    static int StuckThreads();

private:
    void EndLoop();

    std::shared_ptr<EventTarget> m_target;
    std::shared_ptr<LibraryThreads> m_threads;
    std::shared_ptr<SharedMeasurement> m_shared;
    std::unique_ptr<StopFlag> m_stop;
    std::thread m_loop;
    int m_serial = 0;
    bool m_shutDown = false;
    int m_lockedString = -1;
    bool m_strumWanted = false;
};
