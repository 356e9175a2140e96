#include "app/command_line.h"
#include "app/quintavo_app.h"

#include <iostream>

wxIMPLEMENT_APP_NO_MAIN(QuintavoApp);

int main(int argc, char** argv)
{
    // Answered before the toolkit starts, so they work without a display.
    const CommandLineRequest request = ReadCommandLine(argc, argv, std::cout, std::cerr);
    if (!request.openWindow)
    {
        return request.exitCode;
    }
    return wxEntry(argc, argv);
}
