#include "app/quintavo_app.h"

wxIMPLEMENT_APP(QuintavoApp);
