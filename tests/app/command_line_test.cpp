// The window program asked for help, its version or with a wrong option, as
// from a terminal without a display: it answers and exits, never reaching the
// toolkit (which would fail without a display).
#include "core/version.h"
#include "support/file_text.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
struct Case
{
    const char* args;
    int status;
    // Texts that must be in stdout and stderr ("" for an empty stream).
    const char* out;
    const char* err;
};

std::string TempPath(const char* name)
{
    return std::string(P_tmpdir) + "/quintavo-cmdline-" + std::to_string(getpid()) + "-" + name;
}

TEST(CommandLine, AnswersOnTheTerminalWithoutADisplay)
{
    const std::string version = std::string("quintavo ") + kQuintavoVersion + "\n";
    const Case cases[] = {
        {"--version", 0, version.c_str(), ""},
        {"-V", 0, version.c_str(), ""},
        {"--help", 0, "--version", ""},
        {"-h", 0, "Usage: quintavo", ""},
        {"--no-such-option", 2, "", "Usage: quintavo [--help]"},
        {"a-file.wav", 2, "", "Usage: quintavo [--help]"},
        {"--display", 2, "", "--display"},
    };
    const std::string out = TempPath("out");
    const std::string err = TempPath("err");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args);
        const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY '") +
                                    QUINTAVO_WINDOW_EXE + "' " + c.args + " >'" + out + "' 2>'" +
                                    err + "' </dev/null";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        const std::string outText = ReadFileText(out);
        const std::string errText = ReadFileText(err);
        if (*c.out == '\0')
        {
            EXPECT_EQ(outText, "");
        }
        else
        {
            EXPECT_NE(outText.find(c.out), std::string::npos) << outText;
        }
        if (*c.err == '\0')
        {
            EXPECT_EQ(errText, "");
        }
        else
        {
            EXPECT_NE(errText.find(c.err), std::string::npos) << errText;
        }
    }
    std::remove(out.c_str());
    std::remove(err.c_str());
}
} // namespace
