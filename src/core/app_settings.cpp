#include "core/app_settings.h"

AppSettings& AppSettings::Instance()
{
    static AppSettings instance;
    return instance;
}

void AppSettings::Assign(const SettingsValues& values)
{
    wxMutexLocker lock(m_mutex);
    static_cast<SettingsValues&>(*this) = values;
}

void AppSettings::AssignAlgorithm(const AlgorithmValues& values)
{
    wxMutexLocker lock(m_mutex);
    static_cast<AlgorithmValues&>(*this) = values;
}

EstimatorSettings AppSettings::CurrentEstimator() const
{
    wxMutexLocker lock(m_mutex);
    return EstimatorOf(*this);
}
