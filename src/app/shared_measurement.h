#pragma once

#include <wx/thread.h>

#include <cstdint>
#include <string>

// Command-event ids the worker side posts to the main window. They are not
// window ids: events of the menu-selected type carry them without a payload.
enum
{
    ID_MEASUREMENT_UPDATE = 100,
    ID_LEVEL_UPDATE = 101
};

// Hand-over record between the audio callback, the processing thread and the
// GUI thread. bufferMutex guards the stream's sample ring; resultMutex guards
// the three values below. Nobody holds both at once.
struct SharedMeasurement
{
    wxMutex bufferMutex;
    wxMutex resultMutex;
    std::string noteText;
    std::int32_t deviationCents = 0;
    double levelDb = -100.0;
};
