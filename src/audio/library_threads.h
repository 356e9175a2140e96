#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

// The threads that talk to the audio library. A call into it can block for
// as long as a hung sound server hangs, or for good when the library
// deadlocks inside itself, so nobody may ever have to wait for one of these
// threads without a limit. Each job runs on a thread of its own; the owner
// forgets those that have returned, waits for the others only up to a
// deadline and then gives them up: they are left to finish or not, never
// waited for again, and what they hold is never freed (each job keeps its
// own data alive through shared pointers, so nothing is freed under it).
//
// Every member may be called from any thread.
class LibraryThreads
{
public:
    using Clock = std::chrono::steady_clock;

    // A job's own view of its place in the pool: whether its owner has
    // given up on it.
    class Ticket;

    LibraryThreads();
    // Gives up on every job still running (see Finish).
    ~LibraryThreads();
    LibraryThreads(const LibraryThreads&) = delete;
    LibraryThreads& operator=(const LibraryThreads&) = delete;

    // Runs `job` on a new thread. Returns the job's ticket, or null when the
    // pool refuses new work (the program is ending) or the system has no
    // thread to give.
    std::shared_ptr<Ticket> Launch(std::function<void()> job);

    // From now on Launch refuses: at the program's end no thread may start
    // while the process is going away.
    void Refuse();
    bool Refusing() const;

    // Forgets the jobs that have returned or were given up on.
    void Reap();

    // Jobs still running that nobody has given up on yet.
    int Outstanding() const;
    // Waits until no job is outstanding or `deadline` has passed; true when
    // none is. Reaps either way.
    bool WaitOutstanding(Clock::time_point deadline);

    // Gives up on every job still running now (a stuck teardown that is not
    // to hold up anything any more).
    void AbandonAll();

    // Waits for every job until `deadline`, forgets those that returned and
    // gives up on the rest. Returns how many were given up on.
    int Finish(Clock::time_point deadline);

    // Threads of all pools in this process that were given up on and still
    // run: the process must not end normally while one might wake up inside
    // its exit.
    static int AbandonedStillRunning();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

class LibraryThreads::Ticket
{
public:
    // The owner no longer waits for this job: it is not outstanding any
    // more, and its thread is left to itself.
    void Abandon();
    bool Abandoned() const { return (m_flags.load() & kAbandoned) != 0; }
    bool Returned() const { return (m_flags.load() & kReturned) != 0; }

private:
    friend class LibraryThreads;
    void MarkReturned();

    static constexpr int kAbandoned = 1;
    static constexpr int kReturned = 2;
    std::atomic<int> m_flags{0};
};

// PortAudio's global state (its initialisation count, its host APIs and the
// list of open streams) has no lock of its own. Every call that touches it
// (initialising, listing devices, opening, closing, terminating) is made
// holding this gate, from whichever thread. A thread that would open a
// stream waits for it only up to a limit: the gate may be held by a call
// that hangs in a dead sound server.
class AudioLibraryGate
{
public:
    // Takes the gate, waiting at most `limit`; Held() says whether it did.
    explicit AudioLibraryGate(std::chrono::milliseconds limit);
    // Takes the gate however long that takes: closing must happen at last,
    // or the library would keep the device and its count of users.
    AudioLibraryGate();
    ~AudioLibraryGate();
    AudioLibraryGate(const AudioLibraryGate&) = delete;
    AudioLibraryGate& operator=(const AudioLibraryGate&) = delete;

    bool Held() const { return m_held; }

private:
    bool m_held = false;
};
