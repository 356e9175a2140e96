#pragma once

#include "tuning/tuner.h"
#include "tuning/tuning_table.h"

#include <string>

// The tuner of a table (tuning_table.h): the table's degrees repeated over
// the tuner's range, C0 to B7 of equal temperament from the reference pitch
// (a keyboard mapping: its keys instead). Degree 0 sits on the key note's
// equal-tempered pitch, so the key note is honoured as just intonation's is.
//
// Unlike the three classic systems, the capture windows follow the scale:
// each note's window reaches halfway (in cents) to its neighbours, so a
// frequency finds the nearest degree and the deviation is measured from it.
// An unusable reference pitch leaves the table empty.
class TableTuner : public Tuner
{
public:
    TableTuner(double referenceFrequency, const std::string& keyNote, TuningTable table);

    bool NamesDegrees() const override { return !m_table.pitchClassNames; }

private:
    void ApplyTuning() override;

    TuningTable m_table;
};
