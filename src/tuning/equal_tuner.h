#pragma once

#include "tuning/tuner.h"

#include <string>

// Twelve-tone equal temperament, the default tuning system. The table that
// Tuner builds is already equal-tempered, so the key note only numbers the
// scale steps and moves no frequency.
class EqualTuner : public Tuner
{
public:
    EqualTuner(double referenceFrequency, const std::string& keyNote);

private:
    void ApplyTuning() override;
};
