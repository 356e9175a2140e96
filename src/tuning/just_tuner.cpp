#include "just_tuner.h"

// The offsets are stored as the rounded decimals below rather than computed
// from the ratios, so every build and platform produces the same targets.
// Ratios above the key note, in order: 1/1, 16/15, 9/8, 6/5, 5/4, 4/3, 45/32,
// 3/2, 8/5, 5/3, 16/9, 15/8.
JustTuner::JustTuner(double referenceFrequency, const std::string& keyNote)
    : Tuner(referenceFrequency, keyNote), m_centOffsets{0.0,     11.731,  3.91,   15.641,
                                                        -13.686, -1.955,  -9.776, 1.955,
                                                        13.686,  -15.641, -3.91,  -11.731}
{
}

void JustTuner::ApplyTuning()
{
    ShiftTargetsByStep(m_centOffsets);
}
