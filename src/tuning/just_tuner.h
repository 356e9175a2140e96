#pragma once

#include "tuning/tuner.h"

#include <string>
#include <vector>

// 5-limit just intonation relative to the key note. The key note's pitch
// class keeps its equal-tempered frequency (derived from the reference A4);
// every other step sits at its just ratio above the key note. Capture windows
// stay equal-tempered, so deviations reach roughly +-65.6 cents.
class JustTuner : public Tuner
{
public:
    JustTuner(double referenceFrequency, const std::string& keyNote);

private:
    void ApplyTuning() override;

    // Cents from equal temperament per scale step, indexed by HarmonicStep.
    std::vector<double> m_centOffsets;
};
