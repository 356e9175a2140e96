#pragma once

#include <array>

#ifndef N_
#define N_(text) text
#endif

// The sounds the reference tone can play, as the settings spell them: a pure
// sine, and a soft tone with a few harmonics that is easier to hear on small
// speakers and to match with a plucked string. The first is the default.
namespace ReferenceSounds
{
inline constexpr const char* kSine = N_("Sine");
inline constexpr const char* kSoft = N_("Soft");
inline constexpr std::array<const char*, 2> kNames = {kSine, kSoft};
} // namespace ReferenceSounds
