#pragma once

// Moves a frequency (Hz) by an interval in cents, in place. One cent is a
// 1200th of an octave, so the factor is 2^(cents / 1200). Every frequency the
// tuner derives from another one (capture limits, neighbours, tunings) goes
// through here so that all of them round the same way.
void ShiftByCents(double& frequency, double cents);
