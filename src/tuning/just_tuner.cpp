#include "tuning/just_tuner.h"

// The offsets are stored as rounded decimals rather than computed from the
// ratios, so every build and platform produces the same targets.
JustTuner::JustTuner(double referenceFrequency, const std::string& keyNote)
    : Tuner(referenceFrequency, keyNote), m_centOffsets{
                                              0.0,     // unison, 1/1
                                              11.731,  // minor second, 16/15
                                              3.91,    // major second, 9/8
                                              15.641,  // minor third, 6/5
                                              -13.686, // major third, 5/4
                                              -1.955,  // perfect fourth, 4/3
                                              -9.776,  // augmented fourth, 45/32
                                              1.955,   // perfect fifth, 3/2
                                              13.686,  // minor sixth, 8/5
                                              -15.641, // major sixth, 5/3
                                              -3.91,   // minor seventh, 16/9
                                              -11.731, // major seventh, 15/8
                                          }
{
}

void JustTuner::ApplyTuning()
{
    ShiftTargetsByStep(m_centOffsets);
}
