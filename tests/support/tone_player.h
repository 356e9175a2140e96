#pragma once

#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Plays a sine into the test sound server's null sink (see sound_server.sh)
// for as long as the object lives. The player runs in a process group of its
// own, so that both halves of its sox | pacat pipe end with it.
class TonePlayer
{
public:
    // `sink`: the sound server's sink to play into; empty for the default.
    explicit TonePlayer(double frequency, double volume = 0.5, const std::string& sink = "")
    {
        m_pid = fork();
        if (m_pid == 0)
        {
            setpgid(0, 0);
            // A test that dies (a crash, a failed assertion's early end) must
            // not leave the tone playing: it would hold the test runner's
            // output open, and the runner would wait for it for ever. The
            // shell is told when its parent dies and ends its whole group.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const std::string command = std::string("trap 'trap - TERM; kill 0' TERM; source '") +
                                        QUINTAVO_SOUND_SERVER_SCRIPT + "'; play_tone " +
                                        std::to_string(frequency) + " " + std::to_string(volume) +
                                        " '" + sink + "' & wait";
            execlp("bash", "bash", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(m_pid, m_pid);
    }
    ~TonePlayer()
    {
        kill(-m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

private:
    pid_t m_pid = -1;
};
