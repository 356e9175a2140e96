#include "tuning/meantone_tuner.h"

// Rounded to hundredths of a cent and stored rather than computed, so every
// build and platform produces the same targets. Each comment gives the
// step's place on the chain of tempered fifths from the key note.
MeantoneTuner::MeantoneTuner(double referenceFrequency, const std::string& keyNote)
    : Tuner(referenceFrequency, keyNote), m_centOffsets{
                                              0.0,    // key note
                                              -23.95, // 7 fifths up
                                              -6.84,  // 2 fifths up
                                              10.26,  // 3 fifths down
                                              -13.69, // 4 fifths up: the pure major third
                                              3.42,   // 1 fifth down
                                              -20.53, // 6 fifths up
                                              -3.42,  // 1 fifth up
                                              -27.37, // 8 fifths up
                                              -10.26, // 3 fifths up
                                              6.84,   // 2 fifths down
                                              -17.11, // 5 fifths up
                                          }
{
}

void MeantoneTuner::ApplyTuning()
{
    ShiftTargetsByStep(m_centOffsets);
}
