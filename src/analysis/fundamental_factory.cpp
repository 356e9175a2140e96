#include "analysis/fundamental_factory.h"

#include "analysis/analysis_names.h"
#include "analysis/fundamental_autocorrelation.h"
#include "analysis/fundamental_cepstrum.h"
#include "analysis/fundamental_harmonic_fit.h"
#include "analysis/fundamental_power_density.h"

std::unique_ptr<FundamentalStrategy>
FundamentalFactory::CreateStrategy(const std::string& name) const
{
    if (name == AnalysisNames::kPowerDensitySpectrum)
    {
        return std::make_unique<FundamentalPowerDensitySpectrum>();
    }
    if (name == AnalysisNames::kCepstrum)
    {
        return std::make_unique<FundamentalCepstrum>();
    }
    if (name == AnalysisNames::kAutocorrelation)
    {
        return std::make_unique<FundamentalAutocorrelation>();
    }
    if (name == AnalysisNames::kHarmonicFit)
    {
        return std::make_unique<FundamentalHarmonicFit>();
    }
    return std::make_unique<FundamentalPowerDensitySpectrum>();
}
