#include "core/app_settings.h"
#include "dialogs/algorithm_settings.h"

#include "dialog_test_support.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

using DialogTest::Click;
using DialogTest::Find;

namespace
{
// What the dialog shows, read from its controls by window name.
struct Shown
{
    wxString algorithm, sampling, frameLength, window;
    wxString thresholdFactor, minFrequency, maxFrequency, cutoff, levelThreshold;
};

Shown Read(wxWindow& d)
{
    const auto box = [&d](const char* name)
    { return Find<wxChoice>(d, name)->GetStringSelection(); };
    const auto text = [&d](const char* name) { return Find<wxTextCtrl>(d, name)->GetValue(); };
    return {box("ID_COMBOBOX3"),  box("ID_COMBOBOX2"),  box("ID_COMBOBOX4"),
            box("ID_COMBOBOX1"),  text("ID_TEXTCTRL1"), text("ID_TEXTCTRL3"),
            text("ID_TEXTCTRL4"), text("ID_TEXTCTRL2"), text("ID_TEXTCTRL7")};
}

void Type(wxWindow& d, const char* name, const char* text)
{
    Find<wxTextCtrl>(d, name)->ChangeValue(text);
}

void Pick(wxWindow& d, const char* name, const char* item)
{
    wxChoice* box = Find<wxChoice>(d, name);
    const int index = box->FindString(item, true);
    ASSERT_NE(index, wxNOT_FOUND) << item;
    box->SetSelection(index);
}

// The preset rows each estimator has always come with, written out here so
// that a change to the built-in table shows.
struct PresetRow
{
    const char* algorithm;
    double sampling;
    int frameLength;
    double levelThreshold;
    const char* window;
    double thresholdFactor, minFrequency, maxFrequency, cutoff;
    Shown shown;
};

const PresetRow kPresetRows[] = {
    {"Power Density Spectrum",
     44100,
     16384,
     -60,
     "Blackman-Harris",
     0.02,
     60,
     1000,
     600,
     {"Power Density Spectrum", "44100", "16384", "Blackman-Harris", "0.02", "60", "1000", "600",
      "-60"}},
    {"Cepstrum",
     44100,
     4096,
     -60,
     "Hanning",
     0.01,
     60,
     1000,
     600,
     {"Cepstrum", "44100", "4096", "Hanning", "0.01", "60", "1000", "600", "-60"}},
    {"Autocorrelation",
     44100,
     4096,
     -60,
     "Hanning",
     0.01,
     60,
     1000,
     600,
     {"Autocorrelation", "44100", "4096", "Hanning", "0.01", "60", "1000", "600", "-60"}},
    {"Harmonic Fit",
     44100,
     4096,
     -60,
     "Blackman-Harris",
     0.2,
     40,
     2100,
     2500,
     {"Harmonic Fit", "44100", "4096", "Blackman-Harris", "0.2", "40", "2100", "2500", "-60"}},
};

void ExpectRecordHolds(const PresetRow& row)
{
    const AppSettings& s = AppSettings::Instance();
    EXPECT_EQ(s.TuningAlgo, row.algorithm);
    EXPECT_EQ(s.SamplingFrequency, row.sampling);
    EXPECT_EQ(s.NumPointsPerFrame, row.frameLength);
    EXPECT_EQ(s.LevelThreshold, row.levelThreshold);
    EXPECT_EQ(s.Window, row.window);
    EXPECT_EQ(s.ThresholdFactor, row.thresholdFactor);
    EXPECT_EQ(s.MinFrequency, row.minFrequency);
    EXPECT_EQ(s.MaxFrequency, row.maxFrequency);
    EXPECT_EQ(s.LPCutoffFrequency, row.cutoff);
}

void ExpectShown(wxWindow& d, const Shown& expected)
{
    const Shown shown = Read(d);
    EXPECT_EQ(shown.algorithm, expected.algorithm);
    EXPECT_EQ(shown.sampling, expected.sampling);
    EXPECT_EQ(shown.frameLength, expected.frameLength);
    EXPECT_EQ(shown.window, expected.window);
    EXPECT_EQ(shown.thresholdFactor, expected.thresholdFactor);
    EXPECT_EQ(shown.minFrequency, expected.minFrequency);
    EXPECT_EQ(shown.maxFrequency, expected.maxFrequency);
    EXPECT_EQ(shown.cutoff, expected.cutoff);
    EXPECT_EQ(shown.levelThreshold, expected.levelThreshold);
}

// Values no preset uses, so a preset write is visible in every field.
void FillRecordWithOddValues()
{
    AppSettings& s = AppSettings::Instance();
    s.TuningAlgo = "Cepstrum";
    s.SamplingFrequency = 8000;
    s.NumPointsPerFrame = 1024;
    s.LevelThreshold = -30;
    s.Window = "Hamming";
    s.ThresholdFactor = 0.5;
    s.MinFrequency = 20;
    s.MaxFrequency = 2000;
    s.LPCutoffFrequency = 900;
}

using AlgorithmSettingsTest = DialogTest::SettingsTest;

TEST_F(AlgorithmSettingsTest, OpensWithTheStartupDefaultsFormattedForEditing)
{
    AlgorithmSettings dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Algorithm Settings");
    ExpectShown(dialog, {"Autocorrelation", "44100", "4096", "Hanning", "0.01", "60", "1000", "600",
                         "-60"});
}

// Values no analysis can run with (only a hand-edited record holds them):
// the drop-downs keep their created selections, and Ok stores those.
TEST_F(AlgorithmSettingsTest, UnusableValuesKeepTheCreatedSelectionsAndOkStoresThem)
{
    AppSettings& s = AppSettings::Instance();
    s.TuningAlgo = "YIN";
    s.SamplingFrequency = 0.5;
    s.NumPointsPerFrame = 5000;
    s.Window = "Kaiser";
    AlgorithmSettings dialog(nullptr);
    const Shown shown = Read(dialog);
    EXPECT_EQ(shown.algorithm, "Power Density Spectrum");
    EXPECT_EQ(shown.sampling, "8000");
    EXPECT_EQ(shown.frameLength, "8192");
    EXPECT_EQ(shown.window, "Rectangular");

    Click(dialog, "ID_BUTTON1");
    EXPECT_EQ(s.TuningAlgo, "Power Density Spectrum");
    EXPECT_EQ(s.SamplingFrequency, 8000.0);
    EXPECT_EQ(s.NumPointsPerFrame, 8192);
    EXPECT_EQ(s.Window, "Rectangular");
}

// A usable value that is none of the offered ones joins the list in its
// place and stays selected, and numbers the fields show rounded keep their
// stored digits: Ok without a change changes nothing.
TEST_F(AlgorithmSettingsTest, OkWithoutAChangeKeepsEveryStoredValue)
{
    const struct
    {
        double sampling;
        int frameLength;
        const char* samplingShown;
        const char* frameLengthShown;
    } cases[] = {
        {96000, 131072, "96000", "131072"},
        {9000.123456, 512, "9000.12", "512"},
        {44100, 1 << 20, "44100", "1048576"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.samplingShown);
        DialogTest::SetStartupDefaults();
        AppSettings& s = AppSettings::Instance();
        s.SamplingFrequency = c.sampling;
        s.NumPointsPerFrame = c.frameLength;
        s.ThresholdFactor = 0.0123456789;
        s.MinFrequency = 61.23456789;
        s.LevelThreshold = -59.87654321;
        const AlgorithmValues before = s;

        AlgorithmSettings dialog(nullptr);
        EXPECT_EQ(Read(dialog).sampling, c.samplingShown);
        EXPECT_EQ(Read(dialog).frameLength, c.frameLengthShown);
        for (const char* name : {"ID_COMBOBOX2", "ID_COMBOBOX4"})
        {
            const wxChoice* box = Find<wxChoice>(dialog, name);
            for (unsigned int i = 1; i < box->GetCount(); ++i)
            {
                EXPECT_LT(std::stod(box->GetString(i - 1).ToStdString()),
                          std::stod(box->GetString(i).ToStdString()))
                    << name << " in order";
            }
        }

        Click(dialog, "ID_BUTTON1");
        EXPECT_EQ(s.SamplingFrequency, before.SamplingFrequency);
        EXPECT_EQ(s.NumPointsPerFrame, before.NumPointsPerFrame);
        EXPECT_EQ(s.ThresholdFactor, before.ThresholdFactor);
        EXPECT_EQ(s.MinFrequency, before.MinFrequency);
        EXPECT_EQ(s.LevelThreshold, before.LevelThreshold);
        EXPECT_EQ(s.MaxFrequency, before.MaxFrequency);
        EXPECT_EQ(s.LPCutoffFrequency, before.LPCutoffFrequency);
        EXPECT_EQ(s.TuningAlgo, before.TuningAlgo);
        EXPECT_EQ(s.Window, before.Window);
    }
}

TEST_F(AlgorithmSettingsTest, NamesAreMatchedWithoutCaseAndStoredAsTheItemText)
{
    AppSettings& s = AppSettings::Instance();
    s.TuningAlgo = "cepstrum";
    s.Window = "BLACKMAN-HARRIS";
    AlgorithmSettings dialog(nullptr);
    EXPECT_EQ(Read(dialog).algorithm, "Cepstrum");
    EXPECT_EQ(Read(dialog).window, "Blackman-Harris");
    Click(dialog, "ID_BUTTON1");
    EXPECT_EQ(s.TuningAlgo, "Cepstrum");
    EXPECT_EQ(s.Window, "Blackman-Harris");
}

TEST_F(AlgorithmSettingsTest, OkStoresEveryFieldIntoItsOwnRecordField)
{
    AlgorithmSettings dialog(nullptr);
    Pick(dialog, "ID_COMBOBOX3", "Cepstrum");
    Pick(dialog, "ID_COMBOBOX2", "22050");
    Pick(dialog, "ID_COMBOBOX4", "65536");
    Pick(dialog, "ID_COMBOBOX1", "Blackman");
    Type(dialog, "ID_TEXTCTRL1", "0.25");
    Type(dialog, "ID_TEXTCTRL3", "41");
    Type(dialog, "ID_TEXTCTRL4", "1760");
    Type(dialog, "ID_TEXTCTRL2", "1200");
    Type(dialog, "ID_TEXTCTRL7", "-72.5");
    Click(dialog, "ID_BUTTON1");

    const AppSettings& s = AppSettings::Instance();
    EXPECT_EQ(s.TuningAlgo, "Cepstrum");
    EXPECT_EQ(s.SamplingFrequency, 22050.0);
    EXPECT_EQ(s.NumPointsPerFrame, 65536);
    EXPECT_EQ(s.Window, "Blackman");
    EXPECT_EQ(s.ThresholdFactor, 0.25);
    EXPECT_EQ(s.MinFrequency, 41.0);
    EXPECT_EQ(s.MaxFrequency, 1760.0);
    EXPECT_EQ(s.LPCutoffFrequency, 1200.0);
    EXPECT_EQ(s.LevelThreshold, -72.5);
}

TEST_F(AlgorithmSettingsTest, OkConvertsTypedTextLikeStrtodWithoutChecks)
{
    const struct
    {
        const char* typed;
        double stored;
    } cases[] = {
        {"abc", 0}, {"1.5e3", 1500}, {"12abc", 12},       {"  -3.5", -3.5},
        {"", 0},    {"7.", 7},       {"1e999", HUGE_VAL}, {"2,5", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        AlgorithmSettings dialog(nullptr);
        Type(dialog, "ID_TEXTCTRL3", c.typed);
        Click(dialog, "ID_BUTTON1");
        EXPECT_EQ(AppSettings::Instance().MinFrequency, c.stored);
    }

    // A factor outside the range the label states is stored unchanged.
    AlgorithmSettings dialog(nullptr);
    Type(dialog, "ID_TEXTCTRL1", "1.5");
    Click(dialog, "ID_BUTTON1");
    EXPECT_EQ(AppSettings::Instance().ThresholdFactor, 1.5);
}

TEST_F(AlgorithmSettingsTest, ApplyWritesThePresetOfTheSelectedAlgorithmAndDiscardsEdits)
{
    for (const PresetRow& row : kPresetRows)
    {
        SCOPED_TRACE(row.algorithm);
        FillRecordWithOddValues();
        AlgorithmSettings dialog(nullptr);
        dialog.Show();
        Pick(dialog, "ID_COMBOBOX3", row.algorithm);
        Type(dialog, "ID_TEXTCTRL3", "123");
        Type(dialog, "ID_TEXTCTRL7", "-1");

        Click(dialog, "ID_BUTTON3");
        ExpectRecordHolds(row);
        ExpectShown(dialog, row.shown);
        EXPECT_TRUE(dialog.IsShown());

        // The close box does not undo the preset.
        dialog.Close();
        ExpectRecordHolds(row);
    }
}

TEST_F(AlgorithmSettingsTest, DefaultSettingsWritesTheAutocorrelationPresetAndDiscardsEdits)
{
    FillRecordWithOddValues();
    AlgorithmSettings dialog(nullptr);
    dialog.Show();
    Pick(dialog, "ID_COMBOBOX3", "Power Density Spectrum");
    Type(dialog, "ID_TEXTCTRL4", "99");

    Click(dialog, "ID_BUTTON2");
    ExpectRecordHolds(kPresetRows[2]);
    ExpectShown(dialog, kPresetRows[2].shown);

    dialog.Close();
    EXPECT_FALSE(dialog.IsShown());
    ExpectRecordHolds(kPresetRows[2]);
}

TEST_F(AlgorithmSettingsTest, CloseBoxLeavesTheRecordUntouched)
{
    AlgorithmSettings dialog(nullptr);
    dialog.Show();
    Pick(dialog, "ID_COMBOBOX3", "Cepstrum");
    Type(dialog, "ID_TEXTCTRL3", "123");
    dialog.Close();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(AppSettings::Instance().TuningAlgo, "Autocorrelation");
    EXPECT_EQ(AppSettings::Instance().MinFrequency, 60.0);
}

// The processing thread copies the estimator fields under the record's
// mutex; the dialog must not write them while that copy is in progress.
TEST_F(AlgorithmSettingsTest, EveryWriteWaitsForTheRecordMutex)
{
    const struct
    {
        const char* button;
        double expectedMin;
    } cases[] = {{"ID_BUTTON1", 123}, {"ID_BUTTON3", 60}, {"ID_BUTTON2", 60}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        AppSettings& s = AppSettings::Instance();
        s.MinFrequency = 1;
        AlgorithmSettings dialog(nullptr);
        Type(dialog, "ID_TEXTCTRL3", "123");

        std::atomic<bool> locked{false};
        double seenWhileLocked = -1;
        std::thread reader(
            [&]
            {
                wxMutexLocker lock(s.m_mutex);
                locked = true;
                // Long enough for an unguarded write on the GUI thread to land.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                seenWhileLocked = s.MinFrequency;
            });
        while (!locked)
        {
            std::this_thread::yield();
        }
        Click(dialog, c.button);
        reader.join();
        EXPECT_EQ(seenWhileLocked, 1.0);
        EXPECT_EQ(s.MinFrequency, c.expectedMin);
    }
}
} // namespace
