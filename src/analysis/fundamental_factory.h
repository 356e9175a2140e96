#pragma once

#include "analysis/fundamental_strategy.h"

#include <memory>
#include <string>

// Turns an algorithm name (AnalysisNames::kAlgorithmNames) into a new
// estimator. The name must match exactly (case and blanks included); every
// other name, the empty one too, selects the power density spectrum
// estimator, so a damaged settings file still analyses.
class FundamentalFactory
{
public:
    virtual ~FundamentalFactory() = default;

    virtual std::unique_ptr<FundamentalStrategy> CreateStrategy(const std::string& name) const;
};
