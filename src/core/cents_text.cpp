#include "core/cents_text.h"

#include "core/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Far beyond any deviation a window holds, and within int for the whole
// cents' conversion.
constexpr double kLimit = static_cast<double>(std::numeric_limits<int>::max());
} // namespace

double ShownCents(double cents, int decimals)
{
    if (!std::isfinite(cents))
    {
        return 0.0;
    }
    const double clamped = std::clamp(cents, -kLimit, kLimit);
    if (decimals == 1)
    {
        const double tenths = std::round(clamped * 10.0) / 10.0;
        // No "-0.0": a tenth that rounds to zero is in tune, not flat.
        return tenths == 0.0 ? 0.0 : tenths;
    }
    return std::trunc(clamped) + 0.0;
}

std::string CentsText(double cents, int decimals)
{
    const double shown = ShownCents(cents, decimals);
    if (decimals != 1)
    {
        return std::to_string(static_cast<int>(shown));
    }
    return FormatFixed(shown, 1);
}
