// The real quintavo-analyze program, run as a user would: exit statuses,
// what goes to stdout and what to stderr.
#include "analyze/analyze_options.h"
#include "analyze/analyze_run.h"
#include "core/settings_defaults.h"
#include "support/audio_files.h"
#include "support/file_text.h"
#include "support/plucked_strings.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
constexpr int kCliRate = 44100;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

class AnalyzeProgramTest : public ::testing::Test
{
protected:
    struct Run
    {
        int status = -1;
        std::string out;
        std::string err;
    };

    // Arguments are passed to the shell in single quotes; the tests' own
    // paths and names contain none.
    Run Program(const std::vector<std::string>& args) const
    {
        std::string command = std::string("'") + QUINTAVO_ANALYZE_EXE + "'";
        for (const std::string& arg : args)
        {
            command += " '" + arg + "'";
        }
        const std::string out = m_dir.Path("stdout.txt");
        const std::string err = m_dir.Path("stderr.txt");
        command += " >'" + out + "' 2>'" + err + "' </dev/null";
        const int raw = std::system(command.c_str());
        Run run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadFileText(out);
        run.err = ReadFileText(err);
        return run;
    }

    AudioFileDir m_dir;
};

TEST_F(AnalyzeProgramTest, BadFilesAreReportedAndTheOthersStillAnalysed)
{
    const std::string good = m_dir.Write("a4.wav", SineTone(440, kCliRate, 1.0), kCliRate);
    const std::string text = m_dir.WriteText("readme.wav", "not audio\n");
    const std::string empty = m_dir.WriteText("empty.flac", "");
    const std::string missing = m_dir.Path("missing.ogg");

    const Run run = Program({text, good, missing, empty});
    EXPECT_EQ(run.status, kExitFileFailed);

    const std::vector<std::string> rows = Lines(run.out);
    ASSERT_EQ(rows.size(), 11u) << run.out; // header and ten frames of the good file
    EXPECT_EQ(rows[0], "file,time_s,level_db,frequency_hz,note,cents");
    for (std::size_t i = 1; i < rows.size(); ++i)
    {
        EXPECT_EQ(rows[i].rfind(good + ",", 0), 0u) << rows[i];
        EXPECT_NE(rows[i].find(",A4,"), std::string::npos) << rows[i];
    }

    const std::vector<std::string> errors = Lines(run.err);
    ASSERT_EQ(errors.size(), 3u) << run.err;
    EXPECT_EQ(errors[0], "quintavo-analyze: " + text + ": not an audio file in a known format");
    EXPECT_EQ(errors[1], "quintavo-analyze: " + missing + ": no such file");
    EXPECT_EQ(errors[2], "quintavo-analyze: " + empty + ": empty file");

    const Run allGood = Program({"--summary", "--format", "jsonl", good, good});
    EXPECT_EQ(allGood.status, kExitOk);
    EXPECT_EQ(allGood.err, "");
    EXPECT_EQ(Lines(allGood.out).size(), 2u) << allGood.out;
}

TEST_F(AnalyzeProgramTest, BadOptionsAnalyseNothing)
{
    const std::string good = m_dir.Write("a4.wav", SineTone(440, kCliRate, 1.0), kCliRate);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--frame-length", "-4096", good},
          std::vector<std::string>{"--frame-length", "3000", good},
          std::vector<std::string>{"--window", "Gauss", good},
          std::vector<std::string>{"--reference", "four-forty", good},
          std::vector<std::string>{"--plot", m_dir.Path("pitch.jpg"), good},
          std::vector<std::string>{"--plot-scale", "cents", good},
          std::vector<std::string>{"--strum", good},
          std::vector<std::string>{"--strum", "--summary", "--instrument", "Guitar (standard)",
                                   good},
          std::vector<std::string>{}})
    {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Run run = Program(args);
        EXPECT_EQ(run.status, kExitUsage);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("Run with --help"), std::string::npos) << run.err;
    }

    // The plot's file is refused by its name before anything is analysed.
    const Run jpeg = Program({"--plot", m_dir.Path("pitch.jpg"), good});
    EXPECT_NE(jpeg.err.find("pitch.jpg\" does not end in .png, .svg or .pdf"), std::string::npos)
        << jpeg.err;

    const Run help = Program({"--help"});
    EXPECT_EQ(help.status, kExitOk);
    EXPECT_NE(help.out.find("Usage: quintavo-analyze"), std::string::npos);
}

// An instrument adds the string each note belongs to as the last column;
// the note is the written one and the cents are against the string.
TEST_F(AnalyzeProgramTest, AnInstrumentNamesTheStringOfEachNote)
{
    // The A string 10 cents sharp, then a note near no string of the guitar.
    std::vector<double> samples = SineTone(110.0 * std::pow(2.0, 10.4 / 1200.0), kCliRate, 0.5);
    const std::vector<double> c2 = SineTone(65.406 * std::pow(2.0, 20.4 / 1200.0), kCliRate, 0.5);
    samples.insert(samples.end(), c2.begin(), c2.end());
    const std::string file = m_dir.Write("strings.wav", samples, kCliRate);

    const Run guitar = Program({"--instrument", "Guitar (standard)", "--algorithm", "Harmonic Fit",
                                "--min-frequency", "40", "--hop", "2048", file});
    ASSERT_EQ(guitar.status, kExitOk) << guitar.err;
    const std::vector<std::string> rows = Lines(guitar.out);
    ASSERT_GT(rows.size(), 4u) << guitar.out;
    EXPECT_EQ(rows[0], "file,time_s,level_db,frequency_hz,note,cents,string");
    // file, time, level, frequency, note, cents, string
    const auto fields = [](const std::string& row)
    {
        std::vector<std::string> parts;
        std::stringstream in(row);
        for (std::string part; std::getline(in, part, ',');)
        {
            parts.push_back(part);
        }
        if (row.back() == ',')
        {
            parts.emplace_back();
        }
        return parts;
    };
    const std::vector<std::string> first = fields(rows[1]);
    ASSERT_EQ(first.size(), 7u) << rows[1];
    EXPECT_EQ(first[4], "A2");
    EXPECT_NEAR(std::stoi(first[5]), 10, 1) << rows[1];
    EXPECT_EQ(first[6], "A2");
    const std::vector<std::string> last = fields(rows.back());
    ASSERT_EQ(last.size(), 7u) << rows.back();
    EXPECT_EQ(last[4], "C2");
    EXPECT_NEAR(std::stoi(last[5]), 20, 1) << rows.back();
    EXPECT_EQ(last[6], "") << "no string near C2";

    // A B-flat instrument's custom strings, named the German way: a concert
    // A2 is written H2, its string too.
    const Run custom = Program({"--strings", "G2 A2", "--transpose", "Bb", "--note-names",
                                "German (H and B)", "--algorithm", "Harmonic Fit",
                                "--min-frequency", "40", "--format", "jsonl", file});
    ASSERT_EQ(custom.status, kExitOk) << custom.err;
    EXPECT_NE(custom.out.find(R"("note":"H2","cents":1)"), std::string::npos) << custom.out;
    EXPECT_NE(custom.out.find(R"("string":"H2"})"), std::string::npos) << custom.out;
}

// Every string of a strum at once: a row per frame and string, each string
// read from its own first partial against its own target.
TEST_F(AnalyzeProgramTest, StrumRowsReadEveryString)
{
    const std::vector<double> detunes = {-12.0, 7.0, 0.0, -3.5, 20.0, -22.0};
    std::vector<plucked_strings::PluckedString> strings;
    for (std::size_t i = 0; i < detunes.size(); ++i)
    {
        strings.push_back(
            {plucked_strings::Detuned(plucked_strings::GuitarTargets()[i], detunes[i]),
             plucked_strings::GuitarStiffness()[i], 1.0});
    }
    const std::string file =
        m_dir.Write("strum.wav", plucked_strings::Strum(strings, kCliRate, kCliRate), kCliRate);

    const Run run =
        Program({"--strum", "--instrument", "Guitar (standard)", "--hop", "4096", file});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    const std::vector<std::string> rows = Lines(run.out);
    ASSERT_EQ(rows[0], "file,time_s,string,frequency_hz,cents");
    // Ten frames of 4096 samples in the second, six rows each.
    ASSERT_EQ(rows.size(), 1u + 10u * 6u) << run.out;
    const std::vector<std::string> names = {"E2", "A2", "D3", "G3", "B3", "E4"};
    for (std::size_t s = 0; s < 6; ++s)
    {
        SCOPED_TRACE(names[s]);
        // The first frame ends before a strum's frame is complete: nothing
        // is read yet.
        EXPECT_EQ(rows[1 + s], file + ",0.000," + names[s] + ",,");
        const std::string& last = rows[rows.size() - 6 + s];
        const std::string prefix = file + ",0.836," + names[s] + ",";
        ASSERT_EQ(last.rfind(prefix, 0), 0u) << last;
        const std::string values = last.substr(prefix.size());
        ASSERT_NE(values.find_first_not_of(','), std::string::npos) << last;
        const double hz = std::stod(values.substr(0, values.find(',')));
        const double cents = std::stod(values.substr(values.find(',') + 1));
        EXPECT_NEAR(cents, detunes[s], 0.5) << last;
        EXPECT_NEAR(1200.0 * std::log2(hz / plucked_strings::GuitarTargets()[s]), cents, 0.01);
    }
}

// The cents column as the tuner shows them: whole cents cut toward zero by
// default, tenths rounded to the nearest when asked; and the notes of a
// Scala scale named by degree and octave.
TEST_F(AnalyzeProgramTest, CentsInTenthsAndScalaDegrees)
{
    // A4 0.96 cents sharp: whole cents show 0, tenths 1.0.
    const std::string file = m_dir.Write(
        "sharp.wav", SineTone(440.0 * std::pow(2.0, 0.96 / 1200.0), kCliRate, 0.5), kCliRate);
    const std::vector<std::string> common = {"--algorithm", "Harmonic Fit", "--format", "jsonl"};
    std::vector<std::string> args = common;
    args.push_back(file);
    const Run whole = Program(args);
    ASSERT_EQ(whole.status, kExitOk) << whole.err;
    EXPECT_NE(whole.out.find(R"("note":"A4","cents":0})"), std::string::npos) << whole.out;
    EXPECT_EQ(whole.out.find(R"("cents":1)"), std::string::npos) << whole.out;

    args.insert(args.end() - 1, {"--cents-decimals", "1"});
    const Run tenths = Program(args);
    ASSERT_EQ(tenths.status, kExitOk) << tenths.err;
    for (const std::string& row : Lines(tenths.out))
    {
        if (row.find(R"("note":"A4")") != std::string::npos)
        {
            EXPECT_NE(row.find(R"("cents":1.0})"), std::string::npos) << row;
        }
    }

    // 19 equal steps from C4 (the key note): degree 5 is 315.8 cents up.
    std::string edo = "19-EDO\n19\n";
    for (int step = 1; step < 19; ++step)
    {
        edo += std::to_string(1200.0 * step / 19) + "\n";
    }
    const std::string scale = m_dir.WriteText("19.scl", edo + "2/1\n");
    const double degree5 = 440.0 * std::pow(2.0, -0.75 + 5.0 / 19.0);
    const std::string tone = m_dir.Write("degree5.wav", SineTone(degree5, kCliRate, 0.5), kCliRate);
    args = common;
    args.insert(args.end(), {"--scala", scale, "--key-note", "C", "--summary", tone});
    const Run degree = Program(args);
    ASSERT_EQ(degree.status, kExitOk) << degree.err;
    EXPECT_NE(degree.out.find(R"("note":"5 4","median_cents":0.0})"), std::string::npos)
        << degree.out;
}

// stderr of the runs above is a file, so even a long file shows no progress
// there; on a terminal a file over 30 s does, and the line is blanked again.
TEST_F(AnalyzeProgramTest, ProgressOnlyForLongFilesAndOnlyWhenAsked)
{
    constexpr int kLowRate = 8000;
    const std::string longFile = m_dir.Write("long.wav", SineTone(440, kLowRate, 31.0), kLowRate, 1,
                                             SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string shortFile = m_dir.Write("short.wav", SineTone(440, kLowRate, 29.0), kLowRate,
                                              1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    const Run run = Program({"--summary", longFile});
    EXPECT_EQ(run.status, kExitOk);
    EXPECT_EQ(run.err, "");

    AnalyzeOptions options;
    options.settings = NoFileDefaults();
    options.summary = true;
    for (const std::string& path : {shortFile, longFile})
    {
        options.files = {path};
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunAnalysis(options, out, err, true), kExitOk);
        if (path == shortFile)
        {
            EXPECT_EQ(err.str(), "");
            continue;
        }
        const std::string progress = err.str();
        EXPECT_NE(progress.find("\r" + longFile + ": 100 %"), std::string::npos);
        const std::string last = progress.substr(progress.rfind('\r', progress.size() - 2));
        EXPECT_EQ(last.find_first_not_of(" \r"), std::string::npos) << "not blanked";
        EXPECT_EQ(progress.find('\n'), std::string::npos);
    }
}
} // namespace
