#pragma once

// Peak envelope follower for the input level display.
//
// A rising signal is followed with the attack time and a falling one decays
// with the release time; after either time the envelope has covered 99 % of
// a step's distance. The envelope is a magnitude on the sample scale
// (1.0 = full scale); 20*log10 of it is the level in dB.

// The input level meter's times, live and in files alike.
inline constexpr double kLevelAttackMs = 30.0;
inline constexpr double kLevelReleaseMs = 1000.0;

// The level in dB of full scale of an envelope value: 20*log10, so digital
// silence (0) is minus infinity, below every threshold.
double LevelDb(double envelope);

// Coefficients for times in milliseconds at the given sample rate:
// 0.01 raised to 1 / (number of samples in the time).
void LevelFollowerCoefficients(double attackMs, double releaseMs, double sampleRate, double& attack,
                               double& release);

// One envelope, for callers that follow a signal of their own (a file).
class PeakEnvelope
{
public:
    double Follow(double x, double attack, double release);
    double Value() const { return m_envelope; }

private:
    double m_envelope = 0.0;
};

// The meter's coefficients at one sample rate.
struct LevelMeterCoefficients
{
    explicit LevelMeterCoefficients(double sampleRate)
    {
        LevelFollowerCoefficients(kLevelAttackMs, kLevelReleaseMs, sampleRate, attack, release);
    }
    double attack = 0.0;
    double release = 0.0;
};

// Steps the process-wide envelope that the live input uses. It is never
// reset, so a new measurement continues from the level the last one left.
// Only one audio callback runs at a time, so it needs no lock.
double FollowLevel(double x, double attack, double release);

// The process-wide envelope's current value, without stepping it.
double CurrentLevelEnvelope();
