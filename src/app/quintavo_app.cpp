#include "app/quintavo_app.h"

#include "app/quintavo_frame.h"

#include <wx/image.h>

bool QuintavoApp::OnInit()
{
    wxInitAllImageHandlers();
    auto* frame = new QuintavoFrame(nullptr, wxID_ANY);
    frame->Show();
    SetTopWindow(frame);
    return true;
}
