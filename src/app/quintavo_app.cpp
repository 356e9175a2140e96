#include "quintavo_app.h"

#include "quintavo_frame.h"

#include <wx/image.h>

bool QuintavoApp::OnInit()
{
    wxInitAllImageHandlers();
    auto* frame = new QuintavoFrame(nullptr, wxID_ANY);
    frame->Show();
    SetTopWindow(frame);
    return true;
}
