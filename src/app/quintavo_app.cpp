#include "app/quintavo_app.h"

#include "app/quintavo_frame.h"
#include "app/translations.h"
#include "audio/measurement_run.h"

#include <wx/image.h>

#include <cstdio>
#include <cstdlib>

bool QuintavoApp::OnInit()
{
    UseUserLanguage();
    wxInitAllImageHandlers();
    auto* frame = new QuintavoFrame(nullptr, wxID_ANY);
    frame->Show();
    SetTopWindow(frame);
    return true;
}

int QuintavoApp::OnExit()
{
    // The window has saved the settings, waited a while for the last
    // measurement to close its stream and started no thread since. A thread
    // still stuck in the audio library may wake up at any moment, also in
    // the middle of the process's exit, where what it uses is being torn
    // down; nothing is left to keep, so the process ends without that exit.
    if (MeasurementRun::StuckThreads() > 0)
    {
        std::fflush(nullptr);
        std::_Exit(EXIT_SUCCESS);
    }
    return wxApp::OnExit();
}
