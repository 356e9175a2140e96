#include "core/cents_text.h"
#include "core/settings_defaults.h"
#include "core/tuning_choice.h"
#include "tuning/tuner.h"
#include "tuning/tuning_names.h"
#include "tuning/tuning_table.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

TEST(CentsText, WholeCentsAreCutTowardZeroAndTenthsRoundToTheNearest)
{
    const struct
    {
        double cents;
        const char* whole;
        const char* tenths;
    } cases[] = {
        {0.96, "0", "1.0"},         {-0.96, "0", "-1.0"},   {0.9, "0", "0.9"},
        {12.34, "12", "12.3"},      {12.35, "12", "12.4"},  {-7.85, "-7", "-7.9"},
        {-0.04, "0", "0.0"},        {49.99, "49", "50.0"},  {0.0, "0", "0.0"},
        {std::nan(""), "0", "0.0"}, {HUGE_VAL, "0", "0.0"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CentsText(c.cents, 0), c.whole) << c.cents;
        EXPECT_EQ(CentsText(c.cents, 1), c.tenths) << c.cents;
    }
    // Anything but 1 decimal is the whole cents of every earlier version.
    EXPECT_EQ(CentsText(3.7, 2), "3");
    EXPECT_DOUBLE_EQ(ShownCents(-3.74, 1), -3.7);
    EXPECT_DOUBLE_EQ(ShownCents(-3.74, 0), -3.0);
}

namespace
{
class ScalaFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_wx.IsOk()); }
    void TearDown() override
    {
        for (const std::string& path : m_paths)
        {
            std::remove(path.c_str());
        }
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
        std::ofstream(path) << text;
        m_paths.push_back(path);
        return path;
    }

    wxInitializer m_wx;
    std::vector<std::string> m_paths;
};
} // namespace

TEST_F(ScalaFiles, TheSettingsChooseTheTuner)
{
    SettingsValues values = NoFileDefaults();
    values.KeyNote = "C";
    const double c4 = 440.0 * std::pow(2.0, -9.0 / 12.0);
    const auto targetOf = [&](const char* name, int octave)
    {
        const auto tuner = MakeTuner(values);
        for (const TunerNote& note : tuner->GetNotes())
        {
            if (note.Name == name && note.Octave == octave)
            {
                return note.Frequency;
            }
        }
        return 0.0;
    };
    // The default: equal temperament, whatever the key.
    EXPECT_NEAR(targetOf("E", 4), c4 * std::pow(2.0, 400.0 / 1200.0), 1e-6);

    values.Temperament = TuningNames::kWerckmeister3;
    EXPECT_NEAR(1200.0 * std::log2(targetOf("E", 4) / c4), 390.225, 1e-3);

    values.Temperament = TuningNames::kStretchedEqual;
    values.StretchCents = 3.0;
    EXPECT_NEAR(targetOf("A", 5), 880.0 * std::pow(2.0, 3.0 / 1200.0), 1e-9);

    // A Scala scale that was not (or could not be) read: equal temperament.
    values.Temperament = TuningNames::kScalaScale;
    values.ScalaFile = Write("missing-then-made.scl", "");
    std::remove(values.ScalaFile.c_str());
    const ScalaLoad missing = LoadSettingsScale(values);
    EXPECT_FALSE(values.LoadedScale);
    EXPECT_EQ(ScalaLoadProblem(missing), "cannot read " + values.ScalaFile);
    EXPECT_NEAR(targetOf("E", 4), c4 * std::pow(2.0, 400.0 / 1200.0), 1e-6);
    EXPECT_FALSE(MakeTuner(values)->NamesDegrees());

    Write("missing-then-made.scl", "fifths\n2\n3/2\n2/1\n");
    EXPECT_TRUE(ScalaLoadProblem(LoadSettingsScale(values)).empty());
    ASSERT_TRUE(values.LoadedScale);
    const auto scale = MakeTuner(values);
    EXPECT_TRUE(scale->NamesDegrees());
    const TunerNote fifth = scale->FindNote(c4 * 1.5);
    EXPECT_EQ(fifth.Name + " " + std::to_string(fifth.Octave), "1 4");
}

TEST_F(ScalaFiles, AnUnusableFileOrMappingIsNamedWithItsLine)
{
    const std::string scale = Write("good.scl", "good\n1\n2/1\n");
    const std::string bad = Write("bad.scl", "bad\n2\n3/2\n");
    const std::string mapping = Write("bad.kbm", "12\n0\n127\n60\n69\n440.0\n12\n0\nq\n");

    EXPECT_EQ(ScalaLoadProblem(LoadScalaFiles(bad, "")),
              bad + ": line 3: the file ends after 1 of its 2 pitches");
    const ScalaLoad badMapping = LoadScalaFiles(scale, mapping);
    EXPECT_FALSE(badMapping.table);
    EXPECT_EQ(badMapping.file, mapping);
    EXPECT_EQ(ShownScalaLoadProblem(badMapping).ToStdString(),
              mapping.substr(mapping.rfind('/') + 1) +
                  ", line 9: \"q\" is neither a scale degree nor x");
    EXPECT_TRUE(LoadScalaFiles(scale, "").table);
}
