#include "tuner_factory.h"

#include "equal_tuner.h"
#include "just_tuner.h"
#include "meantone_tuner.h"
#include "tuning_names.h"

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
