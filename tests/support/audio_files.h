#pragma once

#include "support/cents_between.h"

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

// Audio files written for the file analyser's tests, in a directory of their
// own that disappears with the object.
class AudioFileDir
{
public:
    AudioFileDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quintavo-analyze-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~AudioFileDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    AudioFileDir(const AudioFileDir&) = delete;
    AudioFileDir& operator=(const AudioFileDir&) = delete;

    std::string Path(const std::string& name) const { return (m_path / name).string(); }

    // Writes interleaved samples; returns the file's path.
    std::string Write(const std::string& name, const std::vector<double>& interleaved,
                      int sampleRate, int channels = 1,
                      int format = SF_FORMAT_WAV | SF_FORMAT_DOUBLE) const
    {
        const std::string path = Path(name);
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = channels;
        info.format = format;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        if (file == nullptr)
        {
            throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
        }
        sf_writef_double(file, interleaved.data(),
                         static_cast<sf_count_t>(interleaved.size()) / channels);
        sf_close(file);
        return path;
    }

    std::string WriteText(const std::string& name, const std::string& text) const
    {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A copy of an existing file cut to its first `bytes` bytes.
    std::string WriteTruncated(const std::string& name, const std::string& from,
                               std::size_t bytes) const
    {
        std::ifstream in(from, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return WriteText(name, data.substr(0, bytes));
    }

private:
    std::filesystem::path m_path;
};

// A sum of harmonics of `fundamental` with the given amplitudes (the first is
// the fundamental's own), `seconds` long.
inline std::vector<double> HarmonicTone(double fundamental, int sampleRate, double seconds,
                                        std::initializer_list<double> amplitudes)
{
    std::vector<double> samples(static_cast<std::size_t>(seconds * sampleRate));
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        const double t = static_cast<double>(i) / sampleRate;
        int harmonic = 1;
        for (const double amplitude : amplitudes)
        {
            samples[i] += amplitude * std::sin(2.0 * M_PI * fundamental * harmonic * t);
            ++harmonic;
        }
    }
    return samples;
}

inline std::vector<double> SineTone(double frequency, int sampleRate, double seconds,
                                    double amplitude = 0.5)
{
    return HarmonicTone(frequency, sampleRate, seconds, {amplitude});
}
