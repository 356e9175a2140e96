#include "audio/shared_measurement.h"

#include <wx/event.h>

void EventTarget::Clear()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_sink = nullptr;
}

void EventTarget::Post(int id, int serial)
{
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
    event.SetInt(serial);
    // Posted under the lock so that the window cannot go away in between;
    // AddPendingEvent only appends to the window's queue (under the
    // toolkit's own short lock) and never waits on the GUI thread.
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_sink)
    {
        m_sink->AddPendingEvent(event);
    }
}

void SharedMeasurement::PostEvent(int id)
{
    if (m_target)
    {
        m_target->Post(id, m_serial);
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
