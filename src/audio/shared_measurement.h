#pragma once

#include "audio/status_text.h"

#include <wx/thread.h>

#include <cstdint>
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
    // A run has ended and its audio stream is closed (after threadEnded).
    ID_MEASUREMENT_ENDED = 106,
    // The input was opened; deviceText names it (or says it replaces a
    // device that was not found).
    ID_INPUT_DEVICE = 107
};

// Hand-over record between the audio callback, the processing thread and the
// GUI thread. bufferMutex guards the stream's sample ring; resultMutex guards
// the result values below. Nobody holds both at once.
//
// The window and the processing thread share it: a thread whose audio
// teardown hangs may outlive the window's wait for it and finish in the
// background, so the record lives as long as either needs it.
struct SharedMeasurement
{
    wxMutex bufferMutex;
    wxMutex resultMutex;
    std::string noteText;
    std::int32_t deviationCents = 0;
    double levelDb = -100.0;
    // The shown note is the last one, held after the sound stopped.
    bool held = false;
    StatusText errorText;
    StatusText deviceText;
    // The input devices the last opening found, for the settings dialog
    // (which must not ask the audio library itself while a stream is open).
    std::vector<std::string> devicesFound;
    // Posted by the processing thread as the very last thing it does, so the
    // window can wait until a measurement has really ended (its audio stream
    // closed) before it starts another one.
    wxSemaphore threadEnded{0, 0};

    // The window that receives the events, or null once it is gone; the
    // window clears it before it is destroyed.
    void SetEventSink(wxEvtHandler* sink);
    // Queues a command event with `id` to the window, if there still is one.
    // Safe from any thread but the audio callback (it allocates).
    void PostEvent(int id);
    // errorText := text, then PostEvent(id).
    void PostText(int id, const StatusText& text);

private:
    wxMutex m_sinkMutex;
    wxEvtHandler* m_sink = nullptr;
};
