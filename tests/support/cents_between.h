#pragma once

#include <cmath>

// Cents from `reference` to `frequency`.
inline double CentsBetween(double frequency, double reference)
{
    return 1200.0 * std::log2(frequency / reference);
}
