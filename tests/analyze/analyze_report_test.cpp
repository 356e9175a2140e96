#include "analyze/analyze_report.h"
#include "analyze/analyze_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace
{
AnalysedFrame Frame(double time, double level, double frequency, const char* note, int cents)
{
    AnalysedFrame frame;
    frame.timeSeconds = time;
    frame.levelDb = level;
    frame.result.frequency = frequency;
    frame.result.noteText = note;
    frame.result.deviationCents = cents;
    return frame;
}

struct FileAnalysis
{
    std::string path;
    std::vector<AnalysedFrame> frames;
};

// A voiced frame, one with a level but no fundamental, and digital silence,
// in a file whose name needs quoting in both formats.
FileAnalysis ThreeFrames()
{
    FileAnalysis analysis;
    analysis.path = "take \"2\", violin.wav";
    analysis.frames = {Frame(0.0, -6.0206, 440.0912, "A4", 0),
                       Frame(4096.0 / 44100, -30.5, -1.0, "---", 0),
                       Frame(8192.0 / 44100, -INFINITY, -1.0, "---", 0)};
    return analysis;
}

std::string Written(const FileAnalysis& analysis, OutputFormat format, bool summary)
{
    std::ostringstream out;
    const ReportWriter writer(out, format, summary);
    writer.WriteHeader();
    if (summary)
    {
        writer.WriteSummary(analysis.path, Summarise(analysis.frames));
    }
    else
    {
        for (const AnalysedFrame& frame : analysis.frames)
        {
            writer.WriteFrame(analysis.path, frame);
        }
    }
    return out.str();
}

TEST(ReportWriter, CsvHasAHeaderAndOneRowPerFrame)
{
    EXPECT_EQ(Written(ThreeFrames(), OutputFormat::Csv, false),
              "file,time_s,level_db,frequency_hz,note,cents\n"
              "\"take \"\"2\"\", violin.wav\",0.000,-6.02,440.09,A4,0\n"
              "\"take \"\"2\"\", violin.wav\",0.093,-30.50,,---,0\n"
              "\"take \"\"2\"\", violin.wav\",0.186,-inf,,---,0\n");
}

TEST(ReportWriter, JsonLinesUseTheSameNamesAndNullForNoValue)
{
    EXPECT_EQ(Written(ThreeFrames(), OutputFormat::Jsonl, false),
              R"({"file":"take \"2\", violin.wav","time_s":0.000,"level_db":-6.02,)"
              R"("frequency_hz":440.09,"note":"A4","cents":0})"
              "\n"
              R"({"file":"take \"2\", violin.wav","time_s":0.093,"level_db":-30.50,)"
              R"("frequency_hz":null,"note":"---","cents":0})"
              "\n"
              R"({"file":"take \"2\", violin.wav","time_s":0.186,"level_db":null,)"
              R"("frequency_hz":null,"note":"---","cents":0})"
              "\n");
}

// NaN is no number to print: empty in CSV and null in JSON, like a missing
// value, never "inf".
TEST(ReportWriter, NaNLevelIsNoValue)
{
    FileAnalysis analysis;
    analysis.path = "x.wav";
    analysis.frames = {Frame(0.0, NAN, -1.0, "---", 0)};
    EXPECT_EQ(Written(analysis, OutputFormat::Csv, false),
              "file,time_s,level_db,frequency_hz,note,cents\n"
              "x.wav,0.000,,,---,0\n");
    EXPECT_EQ(Written(analysis, OutputFormat::Jsonl, false),
              R"({"file":"x.wav","time_s":0.000,"level_db":null,"frequency_hz":null,)"
              R"("note":"---","cents":0})"
              "\n");
}

// File names are bytes. JSON Lines must stay valid UTF-8: valid characters
// pass as they are, every byte of a broken sequence becomes U+FFFD and the
// bytes after it are kept. CSV passes the name through untouched.
TEST(ReportWriter, JsonFileNamesAreAlwaysValidUtf8)
{
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    struct Case
    {
        std::string name;
        std::string json;
    };
    const Case cases[] = {
        {"Geige \xC3\x84 \xE2\x82\xAC \xF0\x9F\x8E\xBB.wav",
         "Geige \xC3\x84 \xE2\x82\xAC \xF0\x9F\x8E\xBB.wav"},
        {"caf\xE9.wav", "caf" + r + ".wav"}, // Latin-1
        {"\x80x.wav", r + "x.wav"},          // stray continuation byte
        {"a\xC3", "a" + r},                  // cut off at the end
        {"\xE2\x82x", r + r + "x"},          // cut off before a letter
        {"\xC0\xAF.wav", r + r + ".wav"},    // overlong "/"
        {"\xED\xA0\x80", r + r + r},         // surrogate U+D800
        {"\xF4\x90\x80\x80", r + r + r + r}, // beyond U+10FFFF
        {"\xFF\xFE", r + r},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        FileAnalysis analysis;
        analysis.path = c.name;
        analysis.frames = {Frame(0.0, -20.0, -1.0, "---", 0)};
        const std::string json = Written(analysis, OutputFormat::Jsonl, false);
        EXPECT_EQ(json.substr(0, json.find(",\"time_s\"")), "{\"file\":\"" + c.json + "\"");
        const std::string csv = Written(analysis, OutputFormat::Csv, false);
        EXPECT_NE(csv.find("\n" + c.name + ",0.000,"), std::string::npos);
    }
}

TEST(ReportWriter, SummaryIsOneRowPerFile)
{
    EXPECT_EQ(Written(ThreeFrames(), OutputFormat::Csv, true),
              "file,frames,voiced_share,median_frequency_hz,note,median_cents\n"
              "\"take \"\"2\"\", violin.wav\",3,0.333,440.09,A4,0.0\n");

    FileAnalysis silent;
    silent.path = "rest.wav";
    silent.frames = {Frame(0.0, -80.0, -1.0, "---", 0)};
    EXPECT_EQ(Written(silent, OutputFormat::Jsonl, true),
              R"({"file":"rest.wav","frames":1,"voiced_share":0.000,)"
              R"("median_frequency_hz":null,"note":"---","median_cents":null})"
              "\n");
}

TEST(Summarise, MostFrequentNoteWithItsMedianDeviation)
{
    // A#4 and A4 are found three times each; A4 was heard first. The medians
    // of even counts are the means of the two middle values.
    const std::vector<AnalysedFrame> frames = {
        Frame(0.0, -20, 445.0, "A4", 20),  Frame(0.1, -20, -1.0, "---", 0),
        Frame(0.2, -20, 466.0, "A#4", -1), Frame(0.3, -20, 442.0, "A4", 7),
        Frame(0.4, -20, 467.0, "A#4", 2),  Frame(0.5, -20, 468.0, "A#4", 5),
        Frame(0.6, -20, 441.0, "A4", 3),   Frame(0.7, -20, 300.0, "D4", -30),
    };
    const FileSummary summary = Summarise(frames);
    EXPECT_EQ(summary.frames, 8u);
    EXPECT_DOUBLE_EQ(summary.voicedShare, 7.0 / 8.0);
    EXPECT_EQ(summary.note, "A4");
    ASSERT_TRUE(summary.medianCents);
    EXPECT_DOUBLE_EQ(*summary.medianCents, 7.0);
    ASSERT_TRUE(summary.medianFrequency);
    EXPECT_DOUBLE_EQ(*summary.medianFrequency, 445.0);

    const FileSummary even = Summarise({frames[0], frames[3]});
    EXPECT_DOUBLE_EQ(*even.medianFrequency, 443.5);
    EXPECT_DOUBLE_EQ(*even.medianCents, 13.5);

    const FileSummary none = Summarise({frames[1]});
    EXPECT_EQ(none.note, "---");
    EXPECT_EQ(none.voicedShare, 0.0);
    EXPECT_FALSE(none.medianFrequency);
    EXPECT_FALSE(none.medianCents);
}
} // namespace
