#pragma once

#include <wx/thread.h>

#include <cstdint>
#include <string>

// Command-event ids the worker side posts to the main window. They are not
// window ids: events of the menu-selected type carry them without a payload.
enum
{
    ID_MEASUREMENT_UPDATE = 100,
    ID_LEVEL_UPDATE = 101,
    // The audio input could not be opened or started; errorText says why.
    ID_MEASUREMENT_ERROR = 102
};

// Hand-over record between the audio callback, the processing thread and the
// GUI thread. bufferMutex guards the stream's sample ring; resultMutex guards
// the result values below. Nobody holds both at once.
struct SharedMeasurement
{
    wxMutex bufferMutex;
    wxMutex resultMutex;
    std::string noteText;
    std::int32_t deviationCents = 0;
    double levelDb = -100.0;
    std::string errorText;
    // Posted by the processing thread as the very last thing it does, so the
    // window can wait until a measurement has really ended (its audio stream
    // closed) before it starts another one or saves the settings.
    wxSemaphore threadEnded{0, 0};
};
