#include "measure/strum_tracker.h"

#include "support/plucked_strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using plucked_strings::Detuned;
using plucked_strings::GuitarStiffness;
using plucked_strings::GuitarTargets;
using plucked_strings::PluckedString;

constexpr double kFs = 44100.0;
constexpr double kHold = 1.0;
constexpr std::size_t kFrame = 4096;
constexpr std::size_t kHop = 1024;

std::vector<PluckedString> GuitarStrum(const std::vector<double>& detunes)
{
    std::vector<PluckedString> strings;
    for (std::size_t i = 0; i < detunes.size(); ++i)
    {
        strings.push_back({Detuned(GuitarTargets()[i], detunes[i]), GuitarStiffness()[i], 1.0});
    }
    return strings;
}

// Feeds `signal` as overlapping frames of kFrame samples every kHop, each
// with its end sample on a clock starting at `firstSample`, and returns the
// reading after the last frame.
StrumReading FeedOverlapping(StrumTracker& tracker, const std::vector<double>& signal,
                             long long firstSample = 0, bool loud = true)
{
    StrumReading reading;
    for (std::size_t end = kFrame; end <= signal.size(); end += kHop)
    {
        const std::vector<double> frame(signal.begin() + static_cast<long>(end - kFrame),
                                        signal.begin() + static_cast<long>(end));
        reading = tracker.Next(frame, firstSample + static_cast<long long>(end), kFs, loud);
    }
    return reading;
}
} // namespace

TEST(StrumTrackerTest, OverlappingFramesAreReadAsTheStreamTheyCameFrom)
{
    const std::vector<double> detunes = {-12.0, 7.0, 0.0, -3.5, 20.0, -22.0};
    // A length the hop divides, so the last frame ends at the signal's end.
    const std::size_t length = StrumTracker::kFrameLength + 10 * kHop;
    const std::vector<double> signal = plucked_strings::Strum(GuitarStrum(detunes), length, kFs);

    StrumTracker tracker(GuitarTargets(), kHold, 0.0);
    const StrumReading reading = FeedOverlapping(tracker, signal);

    // The same estimator on the stream's last kFrameLength samples, read
    // straight from the signal.
    StringSetEstimator direct(StrumTracker::kFrameLength, 6);
    const std::vector<double> last(signal.end() - StrumTracker::kFrameLength, signal.end());
    const std::vector<StringPitch>& expected = direct.Estimate(last, kFs, GuitarTargets());

    ASSERT_EQ(reading.count, 6u);
    for (std::size_t s = 0; s < 6; ++s)
    {
        SCOPED_TRACE(s);
        EXPECT_TRUE(reading.strings[s].sounding);
        EXPECT_EQ(reading.strings[s].frequencyHz, expected[s].frequency);
        EXPECT_NEAR(reading.strings[s].cents, detunes[s], 0.5);
    }
}

TEST(StrumTrackerTest, AStringThatStopsIsHeldForTheHoldTimeThenCleared)
{
    const std::vector<double> detunes = {5.0, -5.0, 3.0, 0.0, -2.0, -6.0};
    const std::size_t length = StrumTracker::kFrameLength + 10 * kHop;
    const std::vector<double> signal = plucked_strings::Strum(GuitarStrum(detunes), length, kFs);
    StrumTracker tracker(GuitarTargets(), kHold, 0.0);
    const StrumReading sounding = FeedOverlapping(tracker, signal);
    for (std::size_t s = 0; s < 6; ++s)
    {
        ASSERT_TRUE(sounding.strings[s].sounding) << s;
    }

    // Quiet frames (under the level threshold) follow on the same clock:
    // within the hold time the last reading stays, marked held.
    const std::vector<double> quiet(kFrame, 0.0);
    long long end = static_cast<long long>(length);
    const auto quietFor = [&](double seconds)
    {
        StrumReading reading;
        for (double t = 0.0; t < seconds; t += kHop / kFs)
        {
            end += static_cast<long long>(kHop);
            reading = tracker.Next(quiet, end, kFs, false);
        }
        return reading;
    };
    const StrumReading held = quietFor(0.5 * kHold);
    for (std::size_t s = 0; s < 6; ++s)
    {
        EXPECT_FALSE(held.strings[s].sounding);
        EXPECT_TRUE(held.strings[s].held);
        EXPECT_EQ(held.strings[s].cents, sounding.strings[s].cents);
    }
    const StrumReading gone = quietFor(kHold);
    for (std::size_t s = 0; s < 6; ++s)
    {
        EXPECT_EQ(gone.strings[s], StrumString());
    }
}

TEST(StrumTrackerTest, LostSamplesStartTheCollectionAfresh)
{
    // Frames enough after the gap for a string's reading to be confirmed.
    const std::size_t length = StrumTracker::kFrameLength + 10 * kHop;
    const std::vector<double> before =
        plucked_strings::Strum(GuitarStrum({0, 0, 0, 0, 0, 0}), length, kFs);
    const std::vector<double> after =
        plucked_strings::Strum(GuitarStrum({15, -15, 15, -15, 15, -15}), length, kFs);
    StrumTracker tracker(GuitarTargets(), kHold, 0.0);
    const StrumReading first = FeedOverlapping(tracker, before);

    // The clock jumps by more than a frame. A few frames after the gap are
    // no strum frame yet: joined to the samples before the gap they would
    // make one of two different strums, so nothing new is read.
    const std::vector<double> part(after.begin(), after.begin() + 3 * kFrame);
    const long long restart = static_cast<long long>(length + 10 * kFrame);
    EXPECT_EQ(FeedOverlapping(tracker, part, restart), first);

    // Once whole strum frames have come after the gap, they are read alone.
    const StrumReading second = FeedOverlapping(tracker, after, restart + 3 * kFrame + 5);
    for (std::size_t s = 0; s < 6; ++s)
    {
        EXPECT_NEAR(second.strings[s].cents, s % 2 == 0 ? 15.0 : -15.0, 0.5) << s;
    }
}

TEST(StrumTrackerTest, UnisonPairsShareOneReading)
{
    // A 12-string's B3 and E4 courses are unison pairs.
    const std::vector<double> targets = {246.9417, 246.9417, 329.6276, 329.6276};
    const std::vector<double> signal = plucked_strings::Strum(
        {{Detuned(246.9417, 4.0), 2e-5, 1.0}, {Detuned(329.6276, -6.0), 1.5e-5, 1.0}},
        StrumTracker::kFrameLength, kFs);
    StrumTracker tracker(targets, kHold, 0.0);
    // Two readings, so that the strings are shown.
    const auto size = static_cast<long long>(signal.size());
    tracker.Next(signal, size, kFs, true);
    const StrumReading reading = tracker.Next(signal, 2 * size, kFs, true);
    ASSERT_EQ(reading.count, 4u);
    EXPECT_EQ(reading.strings[0], reading.strings[1]);
    EXPECT_EQ(reading.strings[2], reading.strings[3]);
    EXPECT_NEAR(reading.strings[0].cents, 4.0, 0.5);
    EXPECT_NEAR(reading.strings[2].cents, -6.0, 0.5);
}

// A string is shown sounding once read so in two readings running, and a
// string shown once comes back at once after a reading that missed it.
// Whole strum frames follow each other on the clock, a reading each: one
// with every string struck, one with the high E not struck.
TEST(StrumTrackerTest, AStringIsShownOnceReadTwiceRunningAndComesBackAfterADropout)
{
    const std::vector<double> detunes = {-12.0, 7.0, 0.0, -3.5, 20.0, -22.0};
    const std::vector<PluckedString> six = GuitarStrum(detunes);
    const std::vector<PluckedString> five(six.begin(), six.end() - 1);
    const std::vector<double> all = plucked_strings::Strum(six, StrumTracker::kFrameLength, kFs);
    const std::vector<double> noHighE =
        plucked_strings::Strum(five, StrumTracker::kFrameLength, kFs);
    StrumTracker tracker(GuitarTargets(), kHold, 0.0);
    long long end = 0;
    const auto read = [&](const std::vector<double>& frame)
    {
        end += static_cast<long long>(frame.size());
        return tracker.Next(frame, end, kFs, true);
    };
    constexpr std::size_t kHighE = 5;

    const StrumReading first = read(all);
    for (std::size_t s = 0; s < 6; ++s)
    {
        EXPECT_EQ(first.strings[s], StrumString()) << s;
    }
    const StrumReading second = read(noHighE);
    for (std::size_t s = 0; s < kHighE; ++s)
    {
        EXPECT_TRUE(second.strings[s].sounding) << s;
        EXPECT_NEAR(second.strings[s].cents, detunes[s], 0.5) << s;
    }
    // Read in the first reading only: never shown.
    EXPECT_EQ(second.strings[kHighE], StrumString());
    EXPECT_FALSE(read(all).strings[kHighE].sounding);
    const StrumReading confirmed = read(all);
    EXPECT_TRUE(confirmed.strings[kHighE].sounding);
    EXPECT_NEAR(confirmed.strings[kHighE].cents, detunes[kHighE], 0.5);

    const StrumReading dropped = read(noHighE);
    EXPECT_FALSE(dropped.strings[kHighE].sounding);
    EXPECT_TRUE(dropped.strings[kHighE].held);
    const StrumReading back = read(all);
    EXPECT_TRUE(back.strings[kHighE].sounding);
    EXPECT_NEAR(back.strings[kHighE].cents, detunes[kHighE], 0.5);

    // A quiet frame ends the strum: the next one is confirmed anew.
    tracker.Next(std::vector<double>(kFrame, 0.0), end += kFrame, kFs, false);
    EXPECT_FALSE(read(all).strings[kHighE].sounding);
    EXPECT_TRUE(read(all).strings[kHighE].sounding);
}

// A string whose pitch lies on a lower string's partial is what another
// string's partial lights when it is not struck, so it needs a reading more
// than the others. Readings a tenth of a second apart, as in the view: a
// guitar near its tuning, the B 7 cents from the low E's third partial.
TEST(StrumTrackerTest, AStringOnALowerStringsPartialIsShownAReadingLater)
{
    const std::vector<double> detunes = {-10.0, 4.0, -6.0, 3.0, 0.0, -35.0};
    constexpr std::size_t kTenth = 4410;
    const std::vector<double> signal =
        plucked_strings::Strum(GuitarStrum(detunes), 6 * kTenth, kFs);
    StrumTracker tracker(GuitarTargets(), kHold, 0.0);
    std::vector<StrumReading> readings;
    for (std::size_t end = kTenth; end <= signal.size(); end += kTenth)
    {
        const std::vector<double> part(signal.begin() + static_cast<long>(end - kTenth),
                                       signal.begin() + static_cast<long>(end));
        readings.push_back(tracker.Next(part, static_cast<long long>(end), kFs, true));
    }
    // The first four tenths fill the first strum frame: three readings follow.
    ASSERT_EQ(readings.size(), 6u);
    constexpr std::size_t kB = 4;
    for (std::size_t s = 0; s < 6; ++s)
    {
        SCOPED_TRACE(s);
        EXPECT_FALSE(readings[3].strings[s].sounding);
        EXPECT_EQ(readings[4].strings[s].sounding, s != kB);
        EXPECT_TRUE(readings[5].strings[s].sounding);
        EXPECT_NEAR(readings[5].strings[s].cents, detunes[s], 0.5);
    }
}
