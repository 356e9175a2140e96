#include "app_settings.h"

AppSettings& AppSettings::Instance()
{
    static AppSettings instance;
    return instance;
}
