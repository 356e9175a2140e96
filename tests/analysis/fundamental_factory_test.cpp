#include "analysis/analysis_names.h"
#include "analysis/fundamental_autocorrelation.h"
#include "analysis/fundamental_cepstrum.h"
#include "analysis/fundamental_context.h"
#include "analysis/fundamental_factory.h"
#include "analysis/fundamental_power_density.h"

#include "test_signals.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace
{
using test_signals::kSamplingFrequency;

TEST(FundamentalFactory, ExactNamesSelectTheirEstimator)
{
    const struct
    {
        std::string name;
        const std::type_info& type;
    } cases[] = {
        {"Power Density Spectrum", typeid(FundamentalPowerDensitySpectrum)},
        {"Cepstrum", typeid(FundamentalCepstrum)},
        {"Autocorrelation", typeid(FundamentalAutocorrelation)},
        // Everything else falls back to the spectrum.
        {"cepstrum", typeid(FundamentalPowerDensitySpectrum)},
        {"Autocorrelation ", typeid(FundamentalPowerDensitySpectrum)},
        {" Cepstrum", typeid(FundamentalPowerDensitySpectrum)},
        {"", typeid(FundamentalPowerDensitySpectrum)},
    };
    const FundamentalFactory factory;
    for (const auto& c : cases)
    {
        const auto strategy = factory.CreateStrategy(c.name);
        ASSERT_NE(strategy, nullptr) << '"' << c.name << '"';
        EXPECT_EQ(typeid(*strategy), c.type) << '"' << c.name << '"';
    }
}

TEST(FundamentalContext, RunsTheNamedEstimatorUnchanged)
{
    const auto frame = test_signals::RichTone();
    const FundamentalCepstrum cepstrum;
    const FundamentalAutocorrelation autocorrelation;
    const double viaCepstrum = cepstrum.GetFundamental(frame, AnalysisNames::kHanning,
                                                       kSamplingFrequency, 0.01, 60, 1000, 600);
    const double viaAutocorrelation = autocorrelation.GetFundamental(
        frame, AnalysisNames::kHanning, kSamplingFrequency, 0.01, 60, 1000, 600);
    // The two estimators disagree on this frame (220.53 and 220.06 Hz), so
    // the comparisons below tell which one ran.
    ASSERT_NE(viaCepstrum, viaAutocorrelation);

    // Consecutive frames with different algorithms: each uses its own
    // estimator and nothing of one call reaches the next.
    const char* sequence[] = {AnalysisNames::kCepstrum, AnalysisNames::kAutocorrelation,
                              AnalysisNames::kCepstrum};
    for (const char* algorithm : sequence)
    {
        const double result =
            FundamentalContext(frame, kSamplingFrequency)
                .GetFundamental(algorithm, AnalysisNames::kHanning, 0.01, 60, 1000, 600);
        EXPECT_EQ(result, std::string(algorithm) == AnalysisNames::kCepstrum ? viaCepstrum
                                                                             : viaAutocorrelation)
            << algorithm;
    }

    // An unknown name runs the spectrum estimator.
    const double viaSpectrum = FundamentalPowerDensitySpectrum().GetFundamental(
        frame, AnalysisNames::kHanning, kSamplingFrequency, 0.02, 60, 1000, 600);
    EXPECT_EQ(
        FundamentalContext(frame, kSamplingFrequency)
            .GetFundamental("no such algorithm", AnalysisNames::kHanning, 0.02, 60, 1000, 600),
        viaSpectrum);
}

TEST(FundamentalContext, PassesNoFundamentalOn)
{
    const std::vector<double> silence(4096, 0.0);
    const FundamentalContext context(silence, kSamplingFrequency);
    for (const char* algorithm : AnalysisNames::kAlgorithmNames)
    {
        EXPECT_EQ(context.GetFundamental(algorithm, AnalysisNames::kHanning, 0.01, 60, 1000, 600),
                  FundamentalStrategy::kNoFundamental)
            << algorithm;
    }
}
} // namespace
