#include "meantone_tuner.h"

// Rounded to hundredths of a cent and stored rather than computed, so every
// build and platform produces the same targets. Fifths from the key note per
// step, in order: 0, +7, +2, -3, +4, -1, +6, +1, +8, +3, -2, +5.
MeantoneTuner::MeantoneTuner(double referenceFrequency, const std::string& keyNote)
    : Tuner(referenceFrequency, keyNote), m_centOffsets{0.0,    -23.95, -6.84,  10.26,
                                                        -13.69, 3.42,   -20.53, -3.42,
                                                        -27.37, -10.26, 6.84,   -17.11}
{
}

void MeantoneTuner::ApplyTuning()
{
    ShiftTargetsByStep(m_centOffsets);
}
