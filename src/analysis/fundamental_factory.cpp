#include "fundamental_factory.h"

#include "analysis_names.h"
#include "fundamental_autocorrelation.h"
#include "fundamental_cepstrum.h"
#include "fundamental_power_density.h"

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
    return std::make_unique<FundamentalPowerDensitySpectrum>();
}
