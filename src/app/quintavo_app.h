#pragma once

#include <wx/app.h>

class QuintavoApp : public wxApp
{
public:
    bool OnInit() override;
    int OnExit() override;
};
