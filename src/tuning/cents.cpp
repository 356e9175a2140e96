#include "tuning/cents.h"

#include <cmath>

void ShiftByCents(double& frequency, double cents)
{
    frequency *= std::pow(2.0, cents / 1200.0);
}
