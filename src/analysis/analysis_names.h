#pragma once

#include <array>

// The estimator and window names, shared by the settings, the algorithm
// settings dialog and the analysis code so that every place offers the same
// spellings.
namespace AnalysisNames
{
inline constexpr const char* kPowerDensitySpectrum = "Power Density Spectrum";
inline constexpr const char* kCepstrum = "Cepstrum";
inline constexpr const char* kAutocorrelation = "Autocorrelation";
inline constexpr const char* kHarmonicFit = "Harmonic Fit";

// In the order the algorithm settings dialog offers them.
inline constexpr std::array<const char*, 4> kAlgorithmNames = {kPowerDensitySpectrum, kCepstrum,
                                                               kAutocorrelation, kHarmonicFit};

inline constexpr const char* kRectangular = "Rectangular";
inline constexpr const char* kHanning = "Hanning";
inline constexpr const char* kHamming = "Hamming";
inline constexpr const char* kBlackman = "Blackman";
inline constexpr const char* kBlackmanHarris = "Blackman-Harris";

// In the order the algorithm settings dialog offers them.
inline constexpr std::array<const char*, 5> kWindowNames = {kRectangular, kHanning, kHamming,
                                                            kBlackman, kBlackmanHarris};
} // namespace AnalysisNames
