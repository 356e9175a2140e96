// Scala files: any bytes as a scale (.scl) and, after a NUL byte, as a
// keyboard mapping (.kbm); what reads is laid out by the table tuner and
// looked up.
#include "fuzz/fuzz_support.h"
#include "tuning/scala_file.h"
#include "tuning/table_tuner.h"
#include "tuning/tuning_table.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace
{
void CheckError(const ScalaError& error)
{
    FuzzCheck(error.line >= 1, "a refusal names a line");
    FuzzCheck(error.format != nullptr && *error.format != '\0', "a refusal says why");
    FuzzCheck(!error.Text().empty(), "a refusal has a text");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string scl = input.substr(0, split);

    const ScalaRead<ScalaScale> scale = ReadScalaScale(scl);
    if (!scale.value)
    {
        CheckError(scale.error);
        return 0;
    }
    const std::vector<double>& cents = scale.value->cents;
    FuzzCheck(!cents.empty() && cents.back() > 0.0, "a scale has a period above 1/1");
    for (const double value : cents)
    {
        FuzzCheck(std::isfinite(value) && std::abs(value) <= 100000.0, "pitches are bounded");
    }
    FuzzCheck(scale.value->names.empty() || scale.value->names.size() == cents.size(),
              "every degree is named or none");

    std::optional<KeyboardMapping> mapping;
    if (split != std::string::npos)
    {
        const ScalaRead<KeyboardMapping> read = ReadKeyboardMapping(input.substr(split + 1));
        if (!read.value)
        {
            CheckError(read.error);
            return 0;
        }
        FuzzCheck(static_cast<int>(read.value->degrees.size()) == read.value->size,
                  "a mapping has a degree or none for every key of its pattern");
        mapping = read.value;
    }

    TableTuner tuner(440.0, "C", ScalaTable(*scale.value, mapping));
    tuner.CreateNoteTable();
    const std::vector<TunerNote>& notes = tuner.GetNotes();
    FuzzCheck(notes.size() <= 8u * kMaxScaleNotesPerOctave + cents.size() * 2 + 128,
              "the table stays searchable");
    // A look-up walks the table, so looking up every target of a table of
    // tens of thousands (a period of a few cents) is quadratic and takes
    // the sanitized build half a minute for one input. Every target is
    // checked in place; about a thousand, spread over the table with both
    // ends, are looked up.
    const std::size_t lookUpStep = std::max<std::size_t>(1, notes.size() / 1024);
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        const TunerNote& note = notes[i];
        FuzzCheck(std::isfinite(note.Frequency) && note.Frequency > 0.0, "targets are pitches");
        FuzzCheck(i == 0 || notes[i - 1].Frequency <= note.Frequency, "the table is in order");
        FuzzCheck(note.LowerLimit <= note.Frequency && note.Frequency <= note.UpperLimit,
                  "a window holds its target");
        if (i % lookUpStep != 0 && i + 1 != notes.size())
        {
            continue;
        }
        const TunerNote found = tuner.FindNote(note.Frequency);
        // Two degrees may land on one pitch, or an ulp apart: the lower of
        // them is found.
        FuzzCheck(!found.IsNoNote() &&
                      std::abs(found.Frequency - note.Frequency) <= 1e-12 * note.Frequency,
                  "a target finds a note at that pitch");
        FuzzCheck(std::abs(tuner.GetDeviationCents(found, note.Frequency)) < 1e-6,
                  "a target is in tune");
    }
    return 0;
}
