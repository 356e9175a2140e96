#include "audio/shared_measurement.h"

#include <wx/event.h>

void SharedMeasurement::SetEventSink(wxEvtHandler* sink)
{
    wxMutexLocker lock(m_sinkMutex);
    m_sink = sink;
}

void SharedMeasurement::PostEvent(int id)
{
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
    // Posted under the lock so that the window cannot go away in between;
    // AddPendingEvent only appends to the window's queue (under the
    // toolkit's own short lock) and never waits on the GUI thread.
    wxMutexLocker lock(m_sinkMutex);
    if (m_sink)
    {
        m_sink->AddPendingEvent(event);
    }
}

void SharedMeasurement::PostText(int id, const StatusText& text)
{
    if (resultMutex.Lock() == wxMUTEX_NO_ERROR)
    {
        errorText = text;
        resultMutex.Unlock();
    }
    PostEvent(id);
}
