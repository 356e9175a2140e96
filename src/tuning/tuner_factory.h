#pragma once

#include "tuning/tuner.h"

#include <memory>
#include <string>

// Creates the tuner for a tuning-system name (TuningNames). Names are matched
// exactly and case-sensitively; anything else gives equal temperament, so a
// damaged settings file still yields a working tuner.
class TunerFactory
{
public:
    virtual ~TunerFactory() = default;

    // The returned tuner's table is not built yet: call CreateNoteTable next.
    virtual std::unique_ptr<Tuner> CreateTuner(double referenceFrequency,
                                               const std::string& keyNote,
                                               const std::string& tuningSystem) const;
};
