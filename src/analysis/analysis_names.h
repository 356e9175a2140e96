#pragma once

#include <array>

// Marks a name for the translation catalogue without translating it: the
// settings keep the name as written here, the dialogs show it translated.
#ifndef N_
#define N_(text) text
#endif

// The estimator and window names, shared by the settings, the algorithm
// settings dialog and the analysis code so that every place offers the same
// spellings.
namespace AnalysisNames
{
inline constexpr const char* kPowerDensitySpectrum = N_("Power Density Spectrum");
inline constexpr const char* kCepstrum = N_("Cepstrum");
inline constexpr const char* kAutocorrelation = N_("Autocorrelation");
inline constexpr const char* kHarmonicFit = N_("Harmonic Fit");

// In the order the algorithm settings dialog offers them.
inline constexpr std::array<const char*, 4> kAlgorithmNames = {kPowerDensitySpectrum, kCepstrum,
                                                               kAutocorrelation, kHarmonicFit};

inline constexpr const char* kRectangular = N_("Rectangular");
inline constexpr const char* kHanning = N_("Hanning");
inline constexpr const char* kHamming = N_("Hamming");
inline constexpr const char* kBlackman = N_("Blackman");
inline constexpr const char* kBlackmanHarris = N_("Blackman-Harris");

// In the order the algorithm settings dialog offers them.
inline constexpr std::array<const char*, 5> kWindowNames = {kRectangular, kHanning, kHamming,
                                                            kBlackman, kBlackmanHarris};
} // namespace AnalysisNames
