#include "measure/level_follower.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(LevelFollower, CoefficientsAt44100Hz)
{
    double attack = 0;
    double release = 0;
    LevelFollowerCoefficients(30, 1000, 44100, attack, release);
    EXPECT_NEAR(attack, 0.996525, 1e-6);
    EXPECT_NEAR(release, 0.999896, 1e-6);
}

TEST(LevelFollower, EnvelopeCoversNinetyNinePercentOfAStepInTheAttackAndReleaseTimes)
{
    double attack = 0;
    double release = 0;
    LevelFollowerCoefficients(30, 1000, 44100, attack, release);

    PeakEnvelope envelope;
    const int attackSamples = static_cast<int>(std::lround(0.030 * 44100));
    for (int i = 0; i < attackSamples; ++i)
    {
        envelope.Follow(-1.0, attack, release); // magnitude counts, not sign
    }
    EXPECT_NEAR(envelope.Value(), 0.99, 1e-9);

    PeakEnvelope falling;
    falling.Follow(1.0, 0.0, release); // an instant attack to full scale
    for (int i = 0; i < 44100; ++i)
    {
        falling.Follow(0.0, attack, release);
    }
    EXPECT_NEAR(falling.Value(), 0.01, 1e-9);
}

TEST(LevelFollower, DigitalSilenceIsMinusInfinityDecibels)
{
    PeakEnvelope envelope;
    for (int i = 0; i < 256; ++i)
    {
        envelope.Follow(0.0, 0.5, 0.5);
    }
    EXPECT_EQ(envelope.Value(), 0.0);
    EXPECT_EQ(20.0 * std::log10(envelope.Value()), -INFINITY);
}
} // namespace
