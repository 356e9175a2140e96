#include "audio/audio_devices.h"

#include "audio/library_threads.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

namespace
{
// PortAudio probes every ALSA device and a JACK server at each
// initialisation, and both libraries report each failed probe on stderr.
// Those are not errors of ours; what matters reaches the status bar.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}
void SilentJackMessage(const char*) {}
} // namespace

void SilenceDeviceProbing()
{
    static const bool silenced = []
    {
        snd_lib_error_set_handler(&SilentAlsaError);
        jack_set_error_function(&SilentJackMessage);
        jack_set_info_function(&SilentJackMessage);
        return true;
    }();
    (void)silenced;
}

std::vector<std::pair<PaDeviceIndex, std::string>> ListDevices(DeviceDirection direction)
{
    std::vector<std::pair<PaDeviceIndex, std::string>> devices;
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i)
    {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        const int channels = !info                                 ? 0
                             : direction == DeviceDirection::Input ? info->maxInputChannels
                                                                   : info->maxOutputChannels;
        if (channels > 0 && info->name)
        {
            devices.emplace_back(i, info->name);
        }
    }
    return devices;
}

std::optional<std::vector<std::string>> DeviceNames(DeviceDirection direction)
{
    SilenceDeviceProbing();
    const AudioLibraryGate gate(kAudioGateLimit);
    if (!gate.Held() || Pa_Initialize() != paNoError)
    {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const auto& device : ListDevices(direction))
    {
        names.push_back(device.second);
    }
    Pa_Terminate();
    return names;
}
