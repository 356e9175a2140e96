#include "audio/stream_keeper.h"

#include "audio/shared_measurement.h"

#include <pthread.h>

#include <chrono>

namespace
{
constexpr int kChannels = 1;
// How often the keeper asks the library whether the stream still runs: a
// stream that ended shows as a lost input within this. Rarely enough that
// the low-power setting's few wake-ups a second stay few.
constexpr std::chrono::milliseconds kActiveCheck(100);
} // namespace

std::shared_ptr<StreamKeeper> StreamKeeper::Open(LibraryThreads& threads,
                                                 std::shared_ptr<SharedMeasurement> shared,
                                                 const StreamSettings& settings)
{
    auto keeper = std::make_shared<StreamKeeper>(std::move(shared), settings);
    // Set before the thread runs, so Abandon never meets a missing ticket.
    std::lock_guard<std::mutex> lock(keeper->m_mutex);
    keeper->m_ticket = threads.Launch([keeper] { keeper->Run(); });
    return keeper->m_ticket ? keeper : nullptr;
}

StreamKeeper::StreamKeeper(std::shared_ptr<SharedMeasurement> shared,
                           const StreamSettings& settings)
    : m_shared(std::move(shared)), m_settings(settings)
{
}

StatusText StreamKeeper::Error() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

void StreamKeeper::Close()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_closeAsked.notify_all();
}

void StreamKeeper::Abandon()
{
    std::shared_ptr<LibraryThreads::Ticket> ticket;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ticket = m_ticket;
    }
    if (ticket)
    {
        ticket->Abandon();
    }
}

void StreamKeeper::Run()
{
    // Named, so a profiler or top -H shows which thread waits in the library.
    pthread_setname_np(pthread_self(), "qv-stream");
    {
        // Waits for Open to have stored the ticket.
        const std::lock_guard<std::mutex> lock(m_mutex);
    }
    auto stream = std::make_unique<AudioInputStream>(
        m_shared.get(), m_settings.frameLength, kChannels, m_settings.sampleRate,
        m_settings.framesPerBuffer, AudioInputStream::Device::DefaultInput, m_settings.options);
    stream->Start();
    const bool started = stream->GetErrorText().empty();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_error = stream->GetErrorText();
        m_stream = std::move(stream);
    }
    m_active.store(started);
    m_phase.store(started ? Phase::Running : Phase::Failed);

    std::unique_lock<std::mutex> lock(m_mutex);
    while (started && !m_closing)
    {
        m_closeAsked.wait_for(lock, kActiveCheck);
        lock.unlock();
        m_active.store(m_stream->IsActive());
        lock.lock();
    }
    // Waits for the word to close: the measuring thread reads the stream
    // until it gives it up.
    m_closeAsked.wait(lock, [this] { return m_closing; });
    lock.unlock();

    m_stream->Stop();
    m_stream->Close();
    m_phase.store(Phase::Closed);
    m_shared->PostEvent(ID_MEASUREMENT_ENDED);
}
