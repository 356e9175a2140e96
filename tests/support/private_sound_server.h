#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// A sound server of the test's own (see run_sound_server in
// sound_server.sh; the kind QUINTAVO_SOUND_SERVER names), which the test can
// end, hang and restart while the program measures. It runs in a process
// group of its own, so ending or hanging it reaches all of its processes
// (PipeWire is four). While the object lives, PULSE_SERVER points at it, so
// PortAudio and TonePlayer use it; the previous server is restored after.
class PrivateSoundServer
{
public:
    PrivateSoundServer()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quintavo-pulse-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        if (const char* previous = std::getenv("PULSE_SERVER"))
        {
            m_previous = previous;
        }
        setenv("PULSE_SERVER", ("unix:" + m_dir + "/native").c_str(), 1);
    }
    ~PrivateSoundServer()
    {
        Kill();
        if (m_previous.empty())
        {
            unsetenv("PULSE_SERVER");
        }
        else
        {
            setenv("PULSE_SERVER", m_previous.c_str(), 1);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Starts the server and waits until it answers (true) or a generous
    // deadline has passed (false, with the server's logs on stderr). A
    // start that has not answered within a minute is ended and tried again:
    // a start of PipeWire has been seen never to answer on a fresh, loaded
    // machine while every other start in the same run answered within a
    // second, so one start that went wrong must not fail a test.
    bool Start()
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            Kill();
            Launch();
            if (WaitUntilReady(std::chrono::minutes(1)))
            {
                return true;
            }
            std::fprintf(stderr,
                         "The private sound server did not answer within a minute (try %d)\n",
                         attempt + 1);
        }
        PrintLogs();
        return false;
    }

    // Ends the server at once, as a crash would.
    void Kill()
    {
        if (m_pid > 0)
        {
            Continue();
            kill(-m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    // Stops the server's process without ending it: it hangs.
    void Hang()
    {
        if (m_pid > 0)
        {
            kill(-m_pid, SIGSTOP);
        }
    }
    void Continue()
    {
        if (m_pid > 0)
        {
            kill(-m_pid, SIGCONT);
        }
    }

private:
    void Launch()
    {
        m_pid = fork();
        if (m_pid == 0)
        {
            setpgid(0, 0);
            // Ends with the test, even one that dies (see TonePlayer).
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const std::string command = std::string("source '") + QUINTAVO_SOUND_SERVER_SCRIPT +
                                        "'; run_sound_server '" + m_dir + "'";
            execlp("bash", "bash", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(m_pid, m_pid);
    }

    bool WaitUntilReady(std::chrono::steady_clock::duration limit) const
    {
        const std::string ready = std::string("bash -c \"source '") + QUINTAVO_SOUND_SERVER_SCRIPT +
                                  "'; sound_server_ready\"";
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (std::system(ready.c_str()) == 0)
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // What the server wrote, so that a failure says why.
    void PrintLogs() const
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir, ignored))
        {
            if (entry.path().extension() != ".log")
            {
                continue;
            }
            std::fprintf(stderr, "--- %s\n", entry.path().c_str());
            if (std::FILE* log = std::fopen(entry.path().c_str(), "r"))
            {
                char line[512];
                while (std::fgets(line, sizeof line, log))
                {
                    std::fputs(line, stderr);
                }
                std::fclose(log);
            }
        }
    }

    std::string m_dir;
    std::string m_previous;
    pid_t m_pid = -1;
};
