#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

// Strings plucked together, as additive partials: partial k of a string
// whose first partial sounds at `first` Hz lies at k f sqrt(1 + B k^2) with
// f = first / sqrt(1 + B), starts with the amplitude of a pluck at a fifth
// of the length (sin(pi k / 5.5) / k) and decays the faster the higher it
// is (losses rising with frequency squared, as in Chaigne and Askenfelt's
// string model). The frame starts `sinceStrum` seconds after the pluck.
namespace plucked_strings
{
struct PluckedString
{
    double first = 0.0; // Hz, the first partial: the string's pitch
    double stiffness = 0.0;
    double level = 1.0; // amplitude of the string against the others
    // Cents by which the first partial lies off where the law of the
    // others puts it, as a sampled or real string's may.
    double firstOffLaw = 0.0;
    // Cents by which the partials above the first stray from the law, each
    // by its own share of this (sin 2.4 k: no stiffness law takes them in),
    // as a sampled or real string's do.
    double strayCents = 0.0;
    // Cents per second by which every partial's frequency glides (as a
    // sampled note's pitch may, through its attack): `first` is the first
    // partial's frequency at the pluck.
    double glideCentsPerSecond = 0.0;
    // Cents by which every partial from `bendFrom` up lies off the law of
    // those below, all by one amount (a sampled note whose upper partials
    // come from a layer tuned apart); 0: none.
    double bendCents = 0.0;
    int bendFrom = 0;
};

// The first partial's frequency of `s` at the middle of a frame of `length`
// samples starting `sinceStrum` seconds after the pluck.
inline double FirstAtFrameMiddle(const PluckedString& s, std::size_t length, double fs,
                                 double sinceStrum = 0.3)
{
    const double t = sinceStrum + (static_cast<double>(length) - 1.0) / 2.0 / fs;
    return s.first * std::pow(2.0, s.glideCentsPerSecond * t / 1200.0);
}

inline double Detuned(double hz, double cents)
{
    return hz * std::pow(2.0, cents / 1200.0);
}

// Guitar strings in standard tuning, E2 A2 D3 G3 B3 E4 at A4 = 440 Hz, with
// the stiffness of steel strings (wound up to G).
inline const std::vector<double>& GuitarTargets()
{
    static const std::vector<double> targets = {82.4069,  110.0,    146.8324,
                                                195.9977, 246.9417, 329.6276};
    return targets;
}
inline const std::vector<double>& GuitarStiffness()
{
    static const std::vector<double> stiffness = {1.2e-4, 8e-5, 5e-5, 3e-5, 2e-5, 1.5e-5};
    return stiffness;
}

// The sum of the strings, plus white noise `snrDb` under their power (none
// for an infinite snrDb); the noise's seed makes it reproducible.
inline std::vector<double> Strum(const std::vector<PluckedString>& strings, std::size_t length,
                                 double fs, double snrDb = INFINITY, double sinceStrum = 0.3,
                                 unsigned seed = 1)
{
    const double pi = std::acos(-1.0);
    std::vector<double> x(length, 0.0);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * pi);
    for (const PluckedString& s : strings)
    {
        const double f =
            s.first / std::pow(2.0, s.firstOffLaw / 1200.0) / std::sqrt(1.0 + s.stiffness);
        for (int k = 1; k * f < 0.45 * fs && k <= 40; ++k)
        {
            const double bend = s.bendFrom > 0 && k >= s.bendFrom ? s.bendCents : 0.0;
            const double fk =
                k == 1 ? s.first
                       : k * f * std::sqrt(1.0 + s.stiffness * k * k) *
                             std::pow(2.0, (s.strayCents * std::sin(2.4 * k) + bend) / 1200.0);
            // Decay in nepers per second: 1.5 dB/s plus 1.5e-5 dB/s per Hz^2
            // (12 dB/s at 1 kHz, 60 dB/s at 2 kHz).
            const double decay = (1.5 + 1.5e-5 * fk * fk) / 8.686;
            const double amplitude = 0.2 * s.level * std::fabs(std::sin(pi * k / 5.5)) / k *
                                     std::exp(-decay * sinceStrum);
            const double p = phase(random);
            const double shrink = std::exp(-decay / fs);
            // The glide's phase: the integral of the frequency's rise since
            // the pluck, 2^(g t / 1200), from the frame's start.
            const double rate = s.glideCentsPerSecond * std::log(2.0) / 1200.0;
            const double start = std::exp(rate * sinceStrum);
            double a = amplitude;
            for (std::size_t n = 0; n < length; ++n)
            {
                const double t = static_cast<double>(n) / fs;
                const double glide = rate == 0.0 ? t : start * std::expm1(rate * t) / rate;
                x[n] += a * std::cos(2.0 * pi * fk * glide + p);
                a *= shrink;
            }
        }
    }
    if (std::isfinite(snrDb))
    {
        double power = 0.0;
        for (double v : x)
        {
            power += v * v / static_cast<double>(length);
        }
        std::normal_distribution<double> noise(0.0,
                                               std::sqrt(power * std::pow(10.0, -snrDb / 10.0)));
        for (double& v : x)
        {
            v += noise(random);
        }
    }
    return x;
}
} // namespace plucked_strings
