#pragma once

#include <portaudio.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the input and output streams share in the way they use PortAudio.
//
// Each stream initialises the library when it opens and terminates it when
// it closes, holding the AudioLibraryGate (library_threads.h) for both.
// PortAudio counts these calls: the library starts with the first user and
// ends with the last, so the reference tone closing never tears it down
// under a running measurement, nor the other way round. While any stream is
// open, a new one sees the devices listed when the first one opened.

// The sound libraries report every failed device probe on stderr; quiet
// from the first call on, for the whole process.
void SilenceDeviceProbing();

// How long an opening or a device listing waits for another thread's call
// into the audio library. Long enough for a slow device probe; a call that
// takes longer is stuck in a sound server that does not answer, and the
// caller gives up rather than queue behind it.
inline constexpr std::chrono::seconds kAudioGateLimit(2);

enum class DeviceDirection
{
    Input,
    Output
};

// The devices with channels in `direction`, by index, as the initialised
// library lists them. Called holding the gate.
std::vector<std::pair<PaDeviceIndex, std::string>> ListDevices(DeviceDirection direction);

// Their names, the library initialised for the while; none when it could
// not be asked (it failed to start, or another call into it did not return
// in time). May block as long as a hung sound server: never call it from
// the GUI thread.
std::optional<std::vector<std::string>> DeviceNames(DeviceDirection direction);
