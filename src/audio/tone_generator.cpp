#include "audio/tone_generator.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kDefaultSampleRate = 48000.0;

// The soft tone's harmonics, each about half the one below: a warm tone
// whose fundamental still dominates, so nobody tunes to an overtone.
constexpr std::array<double, ToneGenerator::kHarmonics> kSoftShape = {1.0, 0.5, 0.25, 0.12};

// The largest magnitude of the sum of the first `harmonics` soft-tone
// harmonics over one period. The harmonics' peaks do not line up, so the
// sum peaks well below the sum of the amplitudes; scaling by the true peak
// keeps the soft tone as loud as the sine at the same volume.
double SoftPeak(int harmonics)
{
    // The grid misses the true peak by at most half the curvature times the
    // half spacing squared (under 2e-7 here); the margin covers that.
    constexpr int kPoints = 1 << 14;
    constexpr double kMargin = 1.0 + 1e-5;
    double peak = 0.0;
    for (int i = 0; i < kPoints; ++i)
    {
        const double angle = 2.0 * kPi * i / kPoints;
        double sum = 0.0;
        for (int h = 0; h < harmonics; ++h)
        {
            sum += kSoftShape[h] * std::sin((h + 1) * angle);
        }
        peak = std::max(peak, std::abs(sum));
    }
    return peak * kMargin;
}

using SoftTable =
    std::array<std::array<double, ToneGenerator::kHarmonics>, ToneGenerator::kHarmonics>;

// Row n - 1 holds the amplitudes of a soft tone of n harmonics, scaled to a
// peak of 1; the harmonics left out are 0. Made once per process, outside
// any audio callback.
const SoftTable& SoftAmplitudes()
{
    static const SoftTable table = []
    {
        SoftTable amplitudes{};
        for (int n = 1; n <= ToneGenerator::kHarmonics; ++n)
        {
            const double peak = SoftPeak(n);
            for (int h = 0; h < n; ++h)
            {
                amplitudes[n - 1][h] = kSoftShape[h] / peak;
            }
        }
        return amplitudes;
    }();
    return table;
}
} // namespace

void ToneGenerator::Ramp::MoveTo(double target)
{
    if (target == m_to)
    {
        return;
    }
    m_from = Value();
    m_to = target;
    m_position = 0.0;
}

void ToneGenerator::Ramp::JumpTo(double value)
{
    m_from = value;
    m_to = value;
    m_position = 1.0;
}

double ToneGenerator::Ramp::Value() const
{
    if (m_position >= 1.0)
    {
        return m_to;
    }
    return m_from + (m_to - m_from) * 0.5 * (1.0 - std::cos(kPi * m_position));
}

double ToneGenerator::Ramp::Next(double step)
{
    const double value = Value();
    if (m_position < 1.0)
    {
        m_position = std::min(1.0, m_position + step);
    }
    return value;
}

ToneGenerator::ToneGenerator(double sampleRate)
    : m_sampleRate(std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate : kDefaultSampleRate),
      m_step(1.0 / std::max(1.0, std::round(kRampSeconds * m_sampleRate))),
      m_fullVolume(std::pow(10.0, kFullVolumePeakDb / 20.0)), m_softAmplitudes(SoftAmplitudes())
{
    SetFrequency(440.0);
}

void ToneGenerator::SetFrequency(double hz)
{
    if (!std::isfinite(hz) || hz <= 0.0)
    {
        return;
    }
    const double limit = kMaxFrequencyShare * m_sampleRate;
    hz = std::min(hz, limit);
    m_increment = hz / m_sampleRate;
    m_harmonicsPlayed = 1;
    while (m_harmonicsPlayed < kHarmonics && (m_harmonicsPlayed + 1) * hz <= limit)
    {
        ++m_harmonicsPlayed;
    }
}

void ToneGenerator::SetVolume(double volume)
{
    if (std::isnan(volume))
    {
        return;
    }
    volume = std::clamp(volume, 0.0, 1.0);
    if (m_envelope.SettledAt(0.0))
    {
        m_volume.JumpTo(volume);
    }
    else
    {
        m_volume.MoveTo(volume);
    }
}

void ToneGenerator::SetSound(Sound sound)
{
    const double soft = sound == Sound::Soft ? 1.0 : 0.0;
    if (m_envelope.SettledAt(0.0))
    {
        m_soft.JumpTo(soft);
    }
    else
    {
        m_soft.MoveTo(soft);
    }
}

void ToneGenerator::Start()
{
    m_running = true;
    m_envelope.MoveTo(1.0);
}

void ToneGenerator::Stop()
{
    m_running = false;
    m_envelope.MoveTo(0.0);
}

bool ToneGenerator::Finished() const
{
    return !m_running && m_envelope.SettledAt(0.0);
}

void ToneGenerator::Render(float* out, std::size_t frames, int channels)
{
    if (channels < 1)
    {
        return;
    }
    const std::size_t width = static_cast<std::size_t>(channels);
    if (Finished())
    {
        std::fill(out, out + frames * width, 0.0f);
        return;
    }
    const std::array<double, kHarmonics>& soft = m_softAmplitudes[m_harmonicsPlayed - 1];
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double gain = m_envelope.Next(m_step) * m_volume.Next(m_step) * m_fullVolume;
        const double softShare = m_soft.Next(m_step);
        const double angle = 2.0 * kPi * m_phase;
        const double s1 = std::sin(angle);
        double value = s1;
        if (softShare > 0.0)
        {
            // The harmonics from the fundamental's sine and cosine by the
            // angle-sum formulas: cheaper than three more sines, and locked
            // to the fundamental's phase.
            const double c1 = std::cos(angle);
            const double s2 = 2.0 * s1 * c1;
            const double c2 = c1 * c1 - s1 * s1;
            const double s3 = s2 * c1 + c2 * s1;
            const double c3 = c2 * c1 - s2 * s1;
            const double s4 = s3 * c1 + c3 * s1;
            const double tone = soft[0] * s1 + soft[1] * s2 + soft[2] * s3 + soft[3] * s4;
            // While the sound changes, the one fades into the other; both
            // peak at 1, so neither can push the mix past the volume.
            value += softShare * (tone - s1);
        }
        const float sample = static_cast<float>(gain * value);
        for (std::size_t c = 0; c < width; ++c)
        {
            out[i * width + c] = sample;
        }
        m_phase += m_increment;
        if (m_phase >= 1.0)
        {
            m_phase -= 1.0;
        }
    }
}
