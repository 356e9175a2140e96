#include "analysis/fft.h"

#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

std::vector<double> RealParts(const std::vector<std::complex<double>>& data)
{
    std::vector<double> result(data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
    {
        result[i] = data[i].real();
    }
    return result;
}

std::vector<double> ImagParts(const std::vector<std::complex<double>>& data)
{
    std::vector<double> result(data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
    {
        result[i] = data[i].imag();
    }
    return result;
}
} // namespace

bool IsPowerOfTwo(std::size_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

FFT::FFT(const std::vector<double>& real, const std::vector<double>& imag, int direction)
    : m_real(real.size(), 0.0), m_imag(real.size(), 0.0), m_direction(direction),
      m_size(static_cast<int>(real.size()))
{
    Transform(real, imag);
}

FFT::FFT(const std::vector<std::complex<double>>& data, int direction)
    : FFT(RealParts(data), ImagParts(data), direction)
{
}

void FFT::Transform(const std::vector<double>& real, const std::vector<double>& imag)
{
    const std::size_t n = real.size();
    if (!IsPowerOfTwo(n))
    {
        return;
    }

    // For a power of two the lowest set bit is also the only one, so its
    // position is the number of index bits.
    int bits = 0;
    while (((n >> bits) & 1u) == 0)
    {
        ++bits;
    }

    const std::size_t imagCount = imag.size() < n ? imag.size() : n;
    for (std::size_t i = 0; i < n; ++i)
    {
        std::size_t rest = i;
        std::size_t reversed = 0;
        for (int b = 0; b < bits; ++b)
        {
            reversed = (reversed << 1) | (rest & 1u);
            rest >>= 1;
        }
        m_real[reversed] = real[i];
        m_imag[reversed] = i < imagCount ? imag[i] : 0.0;
    }

    const double numerator = m_direction == kInverse ? kTwoPi : -kTwoPi;
    std::size_t half = 1;
    for (std::size_t block = 2; block <= n; block <<= 1)
    {
        // The twiddle factors cos(k delta) + i sin(k delta) come from the
        // three-term recurrence t(k) = 2 cos(delta) t(k-1) - t(k-2), seeded
        // with the values at -delta and -2 delta; four trigonometric calls
        // per stage replace a stored table.
        const double delta = numerator / static_cast<double>(block);
        const double sm2 = std::sin(-2.0 * delta);
        const double sm1 = std::sin(-delta);
        const double cm2 = std::cos(-2.0 * delta);
        const double cm1 = std::cos(delta);
        const double w = 2.0 * cm1;

        for (std::size_t start = 0; start < n; start += block)
        {
            double ar2 = cm2;
            double ar1 = cm1;
            double ai2 = sm2;
            double ai1 = sm1;
            for (std::size_t j = start, k = start + half; j < start + half; ++j, ++k)
            {
                const double ar0 = w * ar1 - ar2;
                ar2 = ar1;
                ar1 = ar0;
                const double ai0 = w * ai1 - ai2;
                ai2 = ai1;
                ai1 = ai0;

                const double tr = ar0 * m_real[k] - ai0 * m_imag[k];
                const double ti = ar0 * m_imag[k] + ai0 * m_real[k];
                m_real[k] = m_real[j] - tr;
                m_imag[k] = m_imag[j] - ti;
                m_real[j] += tr;
                m_imag[j] += ti;
            }
        }
        half = block;
    }

    if (m_direction == kInverse)
    {
        const double size = static_cast<double>(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            m_real[i] /= size;
            m_imag[i] /= size;
        }
    }
}

std::vector<double> FFT::GetOutput(int part) const
{
    return part == kRealPart ? m_real : m_imag;
}

std::vector<std::complex<double>> FFT::GetComplexOutput() const
{
    std::vector<std::complex<double>> result(m_real.size());
    for (std::size_t i = 0; i < m_real.size(); ++i)
    {
        result[i] = {m_real[i], m_imag[i]};
    }
    return result;
}

std::vector<double> FFT::GetMagnitude(int scale) const
{
    const double size = static_cast<double>(m_size);
    std::vector<double> result(m_real.size());
    for (std::size_t k = 0; k < m_real.size(); ++k)
    {
        const double magnitude = std::sqrt(m_real[k] * m_real[k] + m_imag[k] * m_imag[k]) / size;
        result[k] = scale == kDecibel ? 20.0 * std::log10(magnitude) : magnitude;
    }
    return result;
}
