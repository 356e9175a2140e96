// quintavo-analyze's command line and its merge with a settings file.
//
// The input is split at NUL bytes: the first piece is the text of a settings
// file, every further piece one argument. An argument "@" stands for that
// file's path, so "--settings" "@" reads it.
#include "analyze/analyze_options.h"
#include "core/settings_check.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Pieces(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
        {
            pieces.emplace_back();
        }
        else
        {
            pieces.back() += static_cast<char>(data[i]);
        }
    }
    return pieces;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitialiseWxBase();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzTempFile settingsFile(".ini");
    std::vector<std::string> pieces = Pieces(data, size);
    settingsFile.Write(reinterpret_cast<const std::uint8_t*>(pieces.front().data()),
                       pieces.front().size());

    std::vector<std::string> args = {"quintavo-analyze"};
    for (auto it = pieces.begin() + 1; it != pieces.end(); ++it)
    {
        args.push_back(*it == "@" ? settingsFile.Path() : *it);
    }
    std::vector<const char*> argv;
    for (const std::string& arg : args)
    {
        argv.push_back(arg.c_str());
    }

    std::ostringstream out;
    std::ostringstream err;
    const ParsedCommandLine parsed =
        ParseAnalyzeCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);

    if (!parsed.options)
    {
        FuzzCheck(parsed.exitStatus == kExitOk || parsed.exitStatus == kExitUsage,
                  "a command line that analyses nothing ends with 0 or 2");
        FuzzCheck(parsed.exitStatus == kExitOk || !err.str().empty(), "a usage error says why");
        return 0;
    }
    // Whatever the command line and the file said, what is handed on to the
    // analysis is usable: unusable values are usage errors.
    const AnalyzeOptions& options = *parsed.options;
    FuzzCheck(!options.files.empty(), "there is something to analyse");
    for (const SettingProblem& problem : CheckSettings(options.settings))
    {
        FuzzCheck(problem.key == "SamplingFrequency", "the settings handed on are usable");
    }
    return 0;
}
