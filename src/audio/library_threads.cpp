#include "audio/library_threads.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Given up on and not yet returned, in the whole process.
std::atomic<int> g_abandonedRunning{0};

// How often a wait for the jobs looks again. A job's end also wakes it, but
// that wake-up is sent without the lock (a job on its way out never waits
// for its owner), so it can be missed; the slice bounds the cost of a miss.
constexpr std::chrono::milliseconds kWaitSlice(20);

// The gate is a flag under a mutex rather than a timed mutex: a waiter
// sleeps on a condition, which every thread checker understands.
struct GateState
{
    std::mutex mutex;
    std::condition_variable opened;
    bool held = false;
};

// Never destroyed: a thread that was given up on may take it while the
// process is ending.
GateState& Gate()
{
    static auto* gate = new GateState;
    return *gate;
}
} // namespace

struct LibraryThreads::State
{
    std::mutex mutex;
    std::condition_variable changed;
    bool refusing = false;
    // The jobs not yet forgotten. Their threads are detached: see Launch.
    std::vector<std::shared_ptr<Ticket>> entries;

    // Under `mutex`: forgets the jobs that returned or were given up on.
    void Forget()
    {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const std::shared_ptr<Ticket>& ticket)
                                     { return ticket->Returned() || ticket->Abandoned(); }),
                      entries.end());
    }

    int Outstanding()
    {
        int count = 0;
        for (const std::shared_ptr<Ticket>& ticket : entries)
        {
            count += ticket->Returned() || ticket->Abandoned() ? 0 : 1;
        }
        return count;
    }
};

void LibraryThreads::Ticket::Abandon()
{
    const int before = m_flags.fetch_or(kAbandoned);
    if ((before & (kAbandoned | kReturned)) == 0)
    {
        ++g_abandonedRunning;
    }
}

void LibraryThreads::Ticket::MarkReturned()
{
    const int before = m_flags.fetch_or(kReturned);
    if ((before & (kAbandoned | kReturned)) == kAbandoned)
    {
        --g_abandonedRunning;
    }
}

LibraryThreads::LibraryThreads() : m_state(std::make_shared<State>()) {}

LibraryThreads::~LibraryThreads()
{
    Finish(Clock::now());
}

std::shared_ptr<LibraryThreads::Ticket> LibraryThreads::Launch(std::function<void()> job)
{
    auto ticket = std::make_shared<Ticket>();
    // The thread keeps the pool's state alive: it may outlive the pool.
    auto run = [state = m_state, ticket, job = std::move(job)]() mutable
    {
        // The same stray hand of the audio library cancels as well as
        // joins: stopping a stream whose thread it had already reaped, it
        // cancels that thread's handle, which may now name this one. A
        // cancel acts at the next wait, inside the library as often as
        // not, and the thread then ends holding the sound server client's
        // lock (the next thread to take it aborts the program). Nothing of
        // ours cancels a thread, so the cancel is refused for good. A
        // thread the job starts is cancellable again, as the library's own
        // threads must be.
        pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
        job();
        // What the job holds goes now, before the thread counts as
        // returned: whoever sees it returned waits for nothing more.
        job = nullptr;
        ticket->MarkReturned();
        state->changed.notify_all();
    };
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->refusing)
    {
        return nullptr;
    }
    // Detached from the start, and never joined: a job's end is its ticket
    // saying it returned (after what it held has gone). The audio library
    // has been seen to join a thread of its own twice when starting it timed
    // out in a sound server that hangs; the second join can land on any
    // thread that took the first one's place, one of ours among them. A
    // join of ours would then meet a thread already reaped (and abort the
    // program), and a join of theirs could wait on ours. A detached thread
    // is refused by such a stray join, and ours joins nothing.
    try
    {
        std::thread(std::move(run)).detach();
    }
    catch (const std::system_error&)
    {
        return nullptr;
    }
    m_state->entries.push_back(ticket);
    return ticket;
}

void LibraryThreads::Refuse()
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->refusing = true;
}

bool LibraryThreads::Refusing() const
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->refusing;
}

void LibraryThreads::Reap()
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->Forget();
}

int LibraryThreads::Outstanding() const
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->Outstanding();
}

bool LibraryThreads::WaitOutstanding(Clock::time_point deadline)
{
    bool none = false;
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        while (!(none = m_state->Outstanding() == 0) && Clock::now() < deadline)
        {
            m_state->changed.wait_until(lock, std::min(deadline, Clock::now() + kWaitSlice));
        }
    }
    Reap();
    return none;
}

void LibraryThreads::AbandonAll()
{
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        for (const std::shared_ptr<Ticket>& ticket : m_state->entries)
        {
            if (!ticket->Returned())
            {
                ticket->Abandon();
            }
        }
    }
    Reap();
}

int LibraryThreads::Finish(Clock::time_point deadline)
{
    WaitOutstanding(deadline);
    int abandoned = 0;
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        for (const std::shared_ptr<Ticket>& ticket : m_state->entries)
        {
            if (!ticket->Returned())
            {
                ticket->Abandon();
                ++abandoned;
            }
        }
    }
    Reap();
    return abandoned;
}

int LibraryThreads::AbandonedStillRunning()
{
    return g_abandonedRunning.load();
}

AudioLibraryGate::AudioLibraryGate(std::chrono::milliseconds limit)
{
    GateState& gate = Gate();
    std::unique_lock<std::mutex> lock(gate.mutex);
    if (gate.opened.wait_for(lock, limit, [&gate] { return !gate.held; }))
    {
        gate.held = true;
        m_held = true;
    }
}

AudioLibraryGate::AudioLibraryGate()
{
    GateState& gate = Gate();
    std::unique_lock<std::mutex> lock(gate.mutex);
    gate.opened.wait(lock, [&gate] { return !gate.held; });
    gate.held = true;
    m_held = true;
}

AudioLibraryGate::~AudioLibraryGate()
{
    if (!m_held)
    {
        return;
    }
    GateState& gate = Gate();
    {
        const std::lock_guard<std::mutex> lock(gate.mutex);
        gate.held = false;
    }
    gate.opened.notify_one();
}
