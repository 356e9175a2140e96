#include "app/command_line.h"

#include "core/version.h"

#include <CLI/CLI.hpp>

#include <string>

CommandLineRequest ReadCommandLine(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err)
{
    CLI::App app("Quintavo, a chromatic tuner: play into the default audio input and read the "
                 "note, its octave and the deviation in cents.\n"
                 "Files are analysed without a window by quintavo-analyze.",
                 "quintavo");
    app.set_version_flag("-V,--version", std::string("quintavo ") + kQuintavoVersion);
    std::string display;
    app.add_option("--display", display, "The X display to open the window on")->type_name("NAME");

    CommandLineRequest request;
    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::CallForHelp&)
    {
        out << app.help();
        request.openWindow = false;
    }
    catch (const CLI::CallForVersion&)
    {
        out << app.version() << '\n';
        request.openWindow = false;
    }
    catch (const CLI::ParseError& error)
    {
        err << "quintavo: " << error.what() << "\n"
            << "Usage: quintavo [--help] [--version] [--display NAME]\n";
        request.openWindow = false;
        request.exitCode = 2;
    }
    return request;
}
