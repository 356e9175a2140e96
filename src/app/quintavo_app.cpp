#include "app/quintavo_app.h"

#include "app/quintavo_frame.h"
#include "app/translations.h"
#include "audio/data_acqu_thread.h"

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
    // The window has saved the settings and waited a while for the last
    // measurement to close its stream. One that is still stuck in the sound
    // server would hold the process for as long as the server hangs (the
    // toolkit waits for every thread at exit); nothing is left to keep, so
    // the process ends now.
    if (DataAcquThread::ActiveRuns() > 0)
    {
        std::fflush(nullptr);
        std::_Exit(EXIT_SUCCESS);
    }
    return wxApp::OnExit();
}
