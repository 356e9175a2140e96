#include "tuning/equal_tuner.h"

EqualTuner::EqualTuner(double referenceFrequency, const std::string& keyNote)
    : Tuner(referenceFrequency, keyNote)
{
}

void EqualTuner::ApplyTuning()
{
    // Nothing to move: the built table is the equal-tempered one.
}
