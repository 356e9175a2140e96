#include "measure/reading_smoother.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Step
{
    const char* note; // what the frame read
    int cents;
    const char* shownNote; // what is shown
    int shownCents;
    bool held;
};

// Feeds one reading every 0.1 s and checks what is shown after each. A
// reading's frequency is 1000 Hz plus its cents, so the shown frequency must
// follow the shown deviation: the median of the same readings.
void Feed(ReadingSmoother smoother, const std::vector<Step>& steps)
{
    double t = 0.0;
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        const Step& step = steps[i];
        FrameResult reading;
        reading.noteText = step.note;
        reading.deviationCents = step.cents;
        reading.frequency = std::string(step.note) == "---" ? -1.0 : 1000.0 + step.cents;
        const ShownReading shown = smoother.Next(reading, t);
        t += 0.1;
        EXPECT_EQ(shown.noteText, step.shownNote) << "reading " << i;
        EXPECT_EQ(shown.deviationCents, step.shownCents) << "reading " << i;
        EXPECT_EQ(shown.held, step.held) << "reading " << i;
        EXPECT_DOUBLE_EQ(shown.frequencyHz,
                         std::string(step.shownNote) == "---" ? 0.0 : 1000.0 + step.shownCents)
            << "reading " << i;
    }
}

TEST(ReadingSmoother, OffShowsEveryReadingAsItIs)
{
    Feed(ReadingSmoother(0, 0.0), {{"A4", 3, "A4", 3, false},
                                   {"A#4", -40, "A#4", -40, false},
                                   {"---", 0, "---", 0, false},
                                   {"A4", 5, "A4", 5, false}});
}

TEST(ReadingSmoother, ANewNoteShowsOnceTwoReadingsAgreeAndCentsAreTheMedian)
{
    Feed(ReadingSmoother(3, 0.0), {{"A4", 3, "---", 0, false},  // waits for a second
                                   {"A4", 9, "A4", 9, false},   // confirmed, starts afresh
                                   {"A4", 1, "A4", 5, false},   // median of 9, 1
                                   {"E5", -20, "A4", 5, false}, // a stray reading
                                   {"A4", 4, "A4", 4, false},   // median of 9, 1, 4
                                   {"A4", 30, "A4", 4, false},  // of 1, 4, 30
                                   {"---", 0, "A4", 4, false},  // silence waits too
                                   {"---", 0, "---", 0, false}});
}

TEST(ReadingSmoother, HoldKeepsTheLastNoteMarkedForItsTime)
{
    Feed(ReadingSmoother(0, 0.25), {{"G3", -7, "G3", -7, false},
                                    {"---", 0, "G3", -7, true},  // 0.1 s after
                                    {"---", 0, "G3", -7, true},  // 0.2 s
                                    {"---", 0, "---", 0, false}, // 0.3 s: over
                                    {"B3", 2, "B3", 2, false}});
}

TEST(ReadingSmoother, ForgottenDeviationsRestartTheMedianAndKeepTheShownNote)
{
    ReadingSmoother smoother(3, 0.0);
    double t = 0.0;
    const auto next = [&](const char* note, int cents)
    {
        FrameResult reading;
        reading.noteText = note;
        reading.deviationCents = cents;
        reading.frequency = 1000.0 + cents;
        const ShownReading shown = smoother.Next(reading, t += 0.1);
        // The frequency goes with the deviation it was measured with.
        EXPECT_DOUBLE_EQ(shown.frequencyHz,
                         shown.noteText == "---" ? 0.0 : 1000.0 + shown.deviationCents)
            << note << " " << cents;
        return shown.noteText + " " + std::to_string(shown.deviationCents);
    };
    for (int i = 0; i < 3; ++i)
    {
        next("A4", 2);
    }
    smoother.ForgetDeviations();        // a new reference: 2 cents meant another pitch
    EXPECT_EQ(next("E5", -20), "A4 2"); // a stray reading: the note and cents stay
    EXPECT_EQ(next("A4", -8), "A4 -8"); // not the median of 2, 2, -8
    EXPECT_EQ(next("A4", -6), "A4 -7");
}
} // namespace
