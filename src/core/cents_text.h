#pragma once

#include <string>

// The deviation as the tuner shows it. Whole cents are cut toward zero, as
// every earlier version showed them and a first start still does (+0.9
// shows 0); tenths, the finer display, are rounded to the nearest (+0.96
// shows 1.0), since a tenth is as fine as the estimate goes.

// Decimals the display may have: 0 (whole cents) or 1 (tenths).
inline constexpr int kMaxCentsDecimals = 1;

// The value shown for `cents` with `decimals` (taken as 0 unless it is 1);
// 0 for a value that is not finite.
double ShownCents(double cents, int decimals);

// That value as text with a '.' for the decimal point: "-7", "12", "1.0",
// "-0.4". A tenth that rounds to zero shows as "0.0", without a sign.
std::string CentsText(double cents, int decimals);
