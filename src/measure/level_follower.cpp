#include "measure/level_follower.h"

#include <cmath>

namespace
{
PeakEnvelope g_liveEnvelope;

double Coefficient(double ms, double sampleRate)
{
    return std::exp(std::log(0.01) / (sampleRate * ms * 0.001));
}
} // namespace

double LevelDb(double envelope)
{
    return 20.0 * std::log10(envelope);
}

void LevelFollowerCoefficients(double attackMs, double releaseMs, double sampleRate, double& attack,
                               double& release)
{
    attack = Coefficient(attackMs, sampleRate);
    release = Coefficient(releaseMs, sampleRate);
}

double PeakEnvelope::Follow(double x, double attack, double release)
{
    const double e = std::fabs(x);
    const double coefficient = e > m_envelope ? attack : release;
    m_envelope = e + (m_envelope - e) * coefficient;
    return m_envelope;
}

double FollowLevel(double x, double attack, double release)
{
    return g_liveEnvelope.Follow(x, attack, release);
}

double CurrentLevelEnvelope()
{
    return g_liveEnvelope.Value();
}
