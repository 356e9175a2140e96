#pragma once

// A point of an analysed sequence (spectrum, cepstrum, autocorrelation):
// position is an index into it, whole for a detected peak and fractional once
// interpolated; value is the sequence's value there.
struct Peak
{
    double position;
    double value;
};
