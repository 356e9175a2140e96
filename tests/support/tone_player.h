#pragma once

#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Plays into the test sound server's null sink (see sound_server.sh) for as
// long as the object lives: a function of that script, run in a process
// group of its own, so that both halves of its sox | pacat pipe end with it.
class ServerPlayer
{
public:
    virtual ~ServerPlayer()
    {
        kill(-m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    ServerPlayer(const ServerPlayer&) = delete;
    ServerPlayer& operator=(const ServerPlayer&) = delete;

protected:
    // `play`: the script's function and its arguments, as shell words.
    explicit ServerPlayer(const std::string& play)
    {
        m_pid = fork();
        if (m_pid == 0)
        {
            setpgid(0, 0);
            // A test that dies (a crash, a failed assertion's early end) must
            // not leave the sound playing: it would hold the test runner's
            // output open, and the runner would wait for it for ever. The
            // shell is told when its parent dies and ends its whole group.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const std::string command = std::string("trap 'trap - TERM; kill 0' TERM; source '") +
                                        QUINTAVO_SOUND_SERVER_SCRIPT + "'; " + play + " & wait";
            execlp("bash", "bash", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(m_pid, m_pid);
    }

private:
    pid_t m_pid = -1;
};

// A sine, for as long as the object lives.
class TonePlayer : public ServerPlayer
{
public:
    // `sink`: the sound server's sink to play into; empty for the default.
    explicit TonePlayer(double frequency, double volume = 0.5, const std::string& sink = "")
        : ServerPlayer("play_tone " + std::to_string(frequency) + " " + std::to_string(volume) +
                       " '" + sink + "'")
    {
    }
};

// A 44.1 kHz mono file (its path without single quotes), over and over.
class FilePlayer : public ServerPlayer
{
public:
    explicit FilePlayer(const std::string& path) : ServerPlayer("play_file '" + path + "'") {}
};
