#pragma once

#include "tuning/tuner.h"

#include <string>
#include <vector>

// Quarter-comma meantone relative to the key note: fifths narrowed to
// 1200 * log2(5) / 4 cents so that major thirds are pure. The chain of fifths
// runs from three below the key note to eight above it, which puts the wolf
// fifth between steps 8 and 3. The key note's pitch class keeps its
// equal-tempered frequency; capture windows stay equal-tempered, so
// deviations reach roughly -60 to +77 cents. Names stay the sharp spellings
// even where the step stands for a flat.
class MeantoneTuner : public Tuner
{
public:
    MeantoneTuner(double referenceFrequency, const std::string& keyNote);

private:
    void ApplyTuning() override;

    // Cents from equal temperament per scale step, indexed by HarmonicStep.
    std::vector<double> m_centOffsets;
};
