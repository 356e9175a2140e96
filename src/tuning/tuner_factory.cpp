#include "tuning/tuner_factory.h"

#include "tuning/equal_tuner.h"
#include "tuning/just_tuner.h"
#include "tuning/meantone_tuner.h"
#include "tuning/tuning_names.h"

std::unique_ptr<Tuner> TunerFactory::CreateTuner(double referenceFrequency,
                                                 const std::string& keyNote,
                                                 const std::string& tuningSystem) const
{
    if (tuningSystem == TuningNames::kEqualTemperament)
    {
        return std::make_unique<EqualTuner>(referenceFrequency, keyNote);
    }
    if (tuningSystem == TuningNames::kJustIntonation)
    {
        return std::make_unique<JustTuner>(referenceFrequency, keyNote);
    }
    if (tuningSystem == TuningNames::kMeantoneTemperament)
    {
        return std::make_unique<MeantoneTuner>(referenceFrequency, keyNote);
    }
    return std::make_unique<EqualTuner>(referenceFrequency, keyNote);
}
