#pragma once

#include "analysis/analysis_names.h"
#include "analysis/fundamental_context.h"
#include "support/cents_between.h"

#include <cmath>
#include <vector>

// The frequency of a steady tone as the program's most exact estimator finds
// it (Harmonic Fit with its preset window), for tests that check a pitch to
// hundredths of a cent. The frame's length must be a power of two; a longer
// one measures more exactly. The test links quintavo_analysis.
inline double HarmonicFitHz(const std::vector<double>& frame, double sampleRate,
                            double minHz = 20.0, double maxHz = 5000.0)
{
    return FundamentalContext(frame, sampleRate)
        .GetFundamental(AnalysisNames::kHarmonicFit, AnalysisNames::kBlackmanHarris, 0.2, minHz,
                        maxHz, 0.0);
}
