#include "audio/library_threads.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& done)
{
    const auto limit = Clock::now() + 10s;
    while (!done() && Clock::now() < limit)
    {
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

// A job that stays in "the library" until released, as a call into a hung
// sound server does. It holds only what it was given, never the test's
// locals: it may outlive the pool.
class StuckJob
{
public:
    std::function<void()> Job() const
    {
        return [release = m_release] { release.wait(); };
    }
    void Release() { m_promise.set_value(); }

private:
    std::promise<void> m_promise;
    std::shared_future<void> m_release = m_promise.get_future().share();
};

TEST(LibraryThreads, AStuckJobIsWaitedForUpToADeadlineThenGivenUpOnAndNeverAgain)
{
    const int stuckBefore = LibraryThreads::AbandonedStillRunning();
    LibraryThreads threads;
    auto returned = std::make_shared<std::atomic<bool>>(false);
    ASSERT_NE(threads.Launch([returned] { *returned = true; }), nullptr);
    StuckJob stuck;
    const auto ticket = threads.Launch(stuck.Job());
    ASSERT_NE(ticket, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return returned->load(); }));

    EXPECT_FALSE(threads.WaitOutstanding(Clock::now() + 50ms));
    ASSERT_TRUE(WaitUntil([&] { return threads.Outstanding() == 1; }));

    ticket->Abandon();
    EXPECT_EQ(threads.Outstanding(), 0);
    EXPECT_TRUE(threads.WaitOutstanding(Clock::now()));
    EXPECT_EQ(LibraryThreads::AbandonedStillRunning(), stuckBefore + 1);
    EXPECT_EQ(threads.Finish(Clock::now()), 0) << "given up on already";

    // Left to finish: when it does, nobody counts it as stuck any more.
    stuck.Release();
    EXPECT_TRUE(WaitUntil([&] { return LibraryThreads::AbandonedStillRunning() == stuckBefore; }));
    EXPECT_TRUE(ticket->Returned());
}

TEST(LibraryThreads, AtTheEndNewJobsAreRefusedAndWhatIsStuckIsGivenUp)
{
    const int stuckBefore = LibraryThreads::AbandonedStillRunning();
    StuckJob stuck;
    std::shared_ptr<LibraryThreads::Ticket> ticket;
    {
        LibraryThreads threads;
        ticket = threads.Launch(stuck.Job());
        ASSERT_NE(ticket, nullptr);
        EXPECT_NE(threads.Launch([] {}), nullptr);
        threads.Refuse();
        EXPECT_TRUE(threads.Refusing());
        EXPECT_EQ(threads.Launch([] {}), nullptr);
        EXPECT_EQ(threads.Finish(Clock::now() + 50ms), 1);
        EXPECT_EQ(threads.Outstanding(), 0);
    }
    // The pool is gone; its stuck thread still runs on what it holds.
    EXPECT_TRUE(ticket->Abandoned());
    EXPECT_FALSE(ticket->Returned());
    stuck.Release();
    EXPECT_TRUE(WaitUntil([&] { return ticket->Returned(); }));
    EXPECT_TRUE(WaitUntil([&] { return LibraryThreads::AbandonedStillRunning() == stuckBefore; }));
}

TEST(LibraryThreads, AbandonAllLeavesNothingOutstanding)
{
    LibraryThreads threads;
    StuckJob first;
    StuckJob second;
    threads.Launch(first.Job());
    threads.Launch(second.Job());
    EXPECT_EQ(threads.Outstanding(), 2);
    threads.AbandonAll();
    EXPECT_EQ(threads.Outstanding(), 0);
    first.Release();
    second.Release();
}

// The audio library, giving up on starting a thread of its own in a sound
// server that hangs, has been seen to join that thread a second time. The
// second join lands on whichever thread took its place, which may be one
// of the pool's: the pool must neither wait for nor be undone by a thread
// someone else tried to reap.
TEST(LibraryThreads, AStrayJoinOfAJobsThreadNeitherWaitsForItNorUndoesThePool)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread checker reports the stray join itself";
#else
    LibraryThreads threads;
    StuckJob stuck;
    auto self = std::make_shared<std::promise<pthread_t>>();
    auto job = stuck.Job();
    ASSERT_NE(threads.Launch(
                  [self, job]
                  {
                      self->set_value(pthread_self());
                      job();
                  }),
              nullptr);
    const pthread_t jobThread = self->get_future().get();

    // Someone else's join: refused at once, while the job still runs.
    std::promise<int> joined;
    std::thread stray([&] { joined.set_value(pthread_join(jobThread, nullptr)); });
    auto answer = joined.get_future();
    const bool refused = answer.wait_for(10s) == std::future_status::ready;
    stuck.Release();
    stray.join();
    EXPECT_TRUE(refused) << "the stray join waited for the job";
    EXPECT_NE(answer.get(), 0);

    EXPECT_TRUE(threads.WaitOutstanding(Clock::now() + 10s));
    EXPECT_EQ(threads.Finish(Clock::now()), 0);
#endif
}

// The same stray hand cancels as well: a stray cancel of a job's thread
// must not end the job (the thread would end inside the library, holding
// its locks).
TEST(LibraryThreads, AStrayCancelOfAJobsThreadDoesNotEndTheJob)
{
    LibraryThreads threads;
    StuckJob stuck;
    auto self = std::make_shared<std::promise<pthread_t>>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto job = stuck.Job();
    ASSERT_NE(threads.Launch(
                  [self, job, finished]
                  {
                      self->set_value(pthread_self());
                      // Waits at a cancellation point until released; a
                      // cancel sent meanwhile acts at the next one at the
                      // latest.
                      job();
                      pthread_testcancel();
                      *finished = true;
                  }),
              nullptr);
    const pthread_t jobThread = self->get_future().get();
    EXPECT_EQ(pthread_cancel(jobThread), 0);
    stuck.Release();

    EXPECT_TRUE(threads.WaitOutstanding(Clock::now() + 10s));
    EXPECT_TRUE(finished->load()) << "the job's thread was cancelled";
    EXPECT_EQ(threads.Finish(Clock::now()), 0);
}

TEST(AudioLibraryGate, AnOpeningWaitsForAnotherLibraryCallOnlyUpToItsLimit)
{
    std::promise<void> held;
    std::promise<void> release;
    std::thread closing(
        [&]
        {
            const AudioLibraryGate gate;
            held.set_value();
            release.get_future().wait();
        });
    held.get_future().wait();
    {
        const AudioLibraryGate opening(10ms);
        EXPECT_FALSE(opening.Held());
    }
    release.set_value();
    closing.join();
    const AudioLibraryGate opening(10s);
    EXPECT_TRUE(opening.Held());
}
} // namespace
