#include "measure/note_reader.h"

#include "tuning/instruments.h"
#include "tuning/tuner_factory.h"
#include "tuning/tuning_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
std::unique_ptr<Tuner> MakeEqualTuner(double reference = 440.0)
{
    std::unique_ptr<Tuner> tuner =
        TunerFactory().CreateTuner(reference, "A", TuningNames::kEqualTemperament);
    tuner->CreateNoteTable();
    return tuner;
}

// The equal-tempered frequency of a note number (A4 = 57) moved by cents.
double Hz(int noteNumber, double cents = 0.0)
{
    return 440.0 * std::pow(2.0, (noteNumber - 57) / 12.0 + cents / 1200.0);
}

FrameResult Frame(double frequency)
{
    FrameResult result;
    result.frequency = frequency;
    result.noteText = "---";
    return result;
}

InstrumentSetup Guitar()
{
    InstrumentSetup setup;
    setup.strings = ParseStringList(Instruments::FindPreset("Guitar (standard)")->strings).notes;
    return setup;
}

constexpr int kA2 = 33;
constexpr int kE2 = 28;
} // namespace

// The first-start reader (chromatic, concert pitch, English sharps) shows
// what the tuner always showed: the tuner's note and deviation, unchanged.
TEST(NoteReader, ChromaticAtConcertPitchShowsTheTunersNote)
{
    const std::unique_ptr<Tuner> tuner = MakeEqualTuner(442.0);
    NoteReader reader(*tuner, InstrumentSetup());
    for (double f = 30.0; f < 4000.0; f *= 1.0137)
    {
        FrameResult result = Frame(f);
        reader.Read(result);
        const TunerNote note = tuner->FindNote(f);
        EXPECT_EQ(result.noteText, note.Name + std::to_string(note.Octave)) << f;
        EXPECT_EQ(result.deviationCents, tuner->GetDeviation(note, f)) << f;
        EXPECT_EQ(result.string, StringReading()) << f;
    }
}

// The note shown is the written one, named the player's way; the cents stay
// those of the sounding pitch.
TEST(NoteReader, WritesTheTransposedNoteInTheChosenStyle)
{
    const std::unique_ptr<Tuner> tuner = MakeEqualTuner();
    struct Case
    {
        int transposition;
        NoteNameStyle style;
        int concertNote;
        const char* shown;
    };
    const Case cases[] = {
        {2, NoteNameStyle::EnglishSharps, 46, "C4"}, // concert Bb3 on a Bb trumpet
        {9, NoteNameStyle::EnglishSharps, 48, "A4"}, // concert C4 on an Eb alto saxophone
        {0, NoteNameStyle::German, 47, "H3"},        {0, NoteNameStyle::German, 46, "B3"},
        {0, NoteNameStyle::EnglishFlats, 46, "Bb3"}, {0, NoteNameStyle::FixedDo, 55, "Sol4"},
    };
    for (const Case& c : cases)
    {
        InstrumentSetup setup;
        setup.transposition = c.transposition;
        setup.style = c.style;
        NoteReader reader(*tuner, setup);
        FrameResult result = Frame(Hz(c.concertNote, 7.5));
        reader.Read(result);
        EXPECT_EQ(result.noteText, c.shown);
        EXPECT_EQ(result.deviationCents, 7);
    }
}

TEST(NoteReader, ReadsTheSoundingStringAndWarnsWhenTheLockedOneIsFar)
{
    const std::unique_ptr<Tuner> tuner = MakeEqualTuner();
    NoteReader reader(*tuner, Guitar());
    EXPECT_EQ(reader.StringLabels(),
              (std::vector<std::string>{"E2", "A2", "D3", "G3", "B3", "E4"}));

    FrameResult a2 = Frame(Hz(kA2, 10.4));
    reader.Read(a2);
    EXPECT_EQ(a2.noteText, "A2");
    EXPECT_EQ(a2.deviationCents, 10);
    EXPECT_EQ(a2.string.index, 1);
    EXPECT_FALSE(a2.string.far);

    // String 6, the low E, locked while the A string sounds.
    reader.LockString(0);
    FrameResult locked = Frame(Hz(kA2));
    reader.Read(locked);
    EXPECT_EQ(locked.noteText, "E2");
    EXPECT_EQ(locked.string.index, 0);
    EXPECT_TRUE(locked.string.far);
    EXPECT_GT(locked.deviationCents, 490);

    // Below the low E, more than a semitone from every string and from
    // their octaves: the chromatic note, flagged, rather than a string it
    // is not.
    reader.LockString(-1);
    FrameResult between = Frame(Hz(kE2 - 4, 20.4)); // C2 + 20 cents
    reader.Read(between);
    EXPECT_EQ(between.noteText, "C2");
    EXPECT_EQ(between.deviationCents, 20);
    EXPECT_EQ(between.string.index, -1);
    EXPECT_TRUE(between.string.noString);
}

TEST(NoteReader, CapoAndTranspositionMoveTheStringsNames)
{
    const std::unique_ptr<Tuner> tuner = MakeEqualTuner();
    InstrumentSetup setup = Guitar();
    setup.capo = 2;
    NoteReader capo(*tuner, setup);
    EXPECT_EQ(capo.StringLabels(),
              (std::vector<std::string>{"F#2", "B2", "E3", "A3", "C#4", "F#4"}));
    FrameResult b2 = Frame(Hz(kA2 + 2, -3.4));
    capo.Read(b2);
    EXPECT_EQ(b2.noteText, "B2");
    EXPECT_EQ(b2.deviationCents, -3); // truncated toward zero, like the chromatic cents

    setup.capo = 0;
    setup.style = NoteNameStyle::German;
    setup.transposition = -12;
    EXPECT_EQ(NoteReader(*tuner, setup).StringLabels(),
              (std::vector<std::string>{"E1", "A1", "D2", "G2", "H2", "E3"}));
}
