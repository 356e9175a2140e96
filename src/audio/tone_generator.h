#pragma once

#include <array>
#include <cstddef>

// The samples of the reference tone the player tunes by ear: a sine or a
// soft tone of a few harmonics at a given frequency and volume. It knows
// nothing of audio devices, so the sound can be checked sample by sample.
//
// The phase is a double-precision accumulator in cycles, wrapped to [0, 1):
// its rounding drifts the pitch by far less than a thousandth of a cent at
// any sample rate, so the tone is as exact as the device's clock. Every
// change of loudness (start, stop, volume, sound) follows a raised-cosine
// ramp of kRampSeconds rather than a step, which the ear would hear as a
// click.
//
// Not thread-safe: the audio callback owns it and applies the settings the
// GUI hands over before each block. The setters and Render allocate nothing
// and take no lock; a setter given the value in force changes nothing, so
// the callback may apply every setting at every block.
class ToneGenerator
{
public:
    enum class Sound
    {
        Sine,
        // The fundamental with its next three harmonics at falling
        // amplitudes: easier to match by ear against a plucked string than
        // a pure sine, and audible on small speakers that barely reproduce a
        // low fundamental.
        Soft
    };

    // How long a fade or a change of volume or sound takes.
    static constexpr double kRampSeconds = 0.02;
    // The peak of a tone at full volume: 1 dB below full scale, so the
    // device's own conversion never clips it.
    static constexpr double kFullVolumePeakDb = -1.0;

    // Silent until Start, at 440 Hz, half volume, sine. A sample rate that
    // is not above 0 is taken as 48000 Hz.
    explicit ToneGenerator(double sampleRate);

    // Takes effect at the next sample without a jump in the waveform. A
    // frequency that is not finite or not above 0 is ignored; one above
    // kMaxFrequencyShare of the sample rate plays at that limit.
    void SetFrequency(double hz);
    // 0 (silent) ... 1 (full), clamped; NaN is ignored. While the tone
    // sounds, the volume and the sound change along a ramp; while it is
    // silent, at once, so the next fade-in is a clean one.
    void SetVolume(double volume);
    void SetSound(Sound sound);

    // Fades in (or back in, when a fade-out is under way).
    void Start();
    // Fades out; Finished() once the fade has reached silence.
    void Stop();
    // Silent and not started: every further sample is zero until Start.
    bool Finished() const;

    // Writes `frames` frames of `channels` interleaved samples, the same
    // sample in every channel.
    void Render(float* out, std::size_t frames, int channels);

    double SampleRate() const { return m_sampleRate; }
    double Frequency() const { return m_increment * m_sampleRate; }

    // Highest frequency played, as a share of the sample rate: a harmonic
    // above it is left out of the soft tone rather than folded back to a
    // false pitch.
    static constexpr double kMaxFrequencyShare = 0.45;
    static constexpr int kHarmonics = 4;

private:
    // A value that moves to its target along half a cosine period, so that
    // it starts and ends without a kink in loudness. A new target mid-way
    // starts from where the value is.
    class Ramp
    {
    public:
        explicit Ramp(double value) : m_from(value), m_to(value) {}
        void MoveTo(double target);
        void JumpTo(double value);
        // The value now, then one sample's step along the ramp.
        double Next(double step);
        bool SettledAt(double value) const { return m_position >= 1.0 && m_to == value; }
        double Target() const { return m_to; }

    private:
        double Value() const;

        double m_from;
        double m_to;
        double m_position = 1.0;
    };

    double m_sampleRate;
    double m_step;
    // The gain of full volume, made here rather than on the audio thread.
    double m_fullVolume;
    double m_increment = 0.0;
    double m_phase = 0.0;
    int m_harmonicsPlayed = kHarmonics;
    bool m_running = false;
    Ramp m_envelope{0.0};
    Ramp m_volume{0.5};
    // 0 plays the sine, 1 the soft tone; in between while one turns into
    // the other.
    Ramp m_soft{0.0};
    // Each harmonic's amplitude over the peak of the sum of the first n
    // harmonics, for n = 1 ... kHarmonics.
    const std::array<std::array<double, kHarmonics>, kHarmonics>& m_softAmplitudes;
};
