// Programs a test starts as child processes in a folder of their own, with their own
// environment; whatever still runs when the test ends is killed.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

class ChildPrograms {
public:
    ChildPrograms() = default;
    ChildPrograms(const ChildPrograms&) = delete;
    ChildPrograms& operator=(const ChildPrograms&) = delete;
    ~ChildPrograms() { KillAll(); }

    // The game program, as CTest's environment names it (MW_PROGRAM); empty without one, so that
    // Start reports that the program did not start.
    static const char* GameProgram()
    {
        const char* program = std::getenv("MW_PROGRAM");
        return program != nullptr ? program : "";
    }

    // Runs the program with the arguments in the folder; the variables are set in the child
    // only. Exit status 126: the folder could not be entered; 127: the program did not start.
    pid_t Start(const std::filesystem::path& folder, const char* program,
                std::vector<std::string> arguments,
                const std::vector<std::pair<std::string, std::string>>& environment)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(folder.c_str()) != 0) _exit(126);
            for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program));
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(program, argv.data());
            _exit(127);
        }
        m_running.push_back(pid);
        return pid;
    }

    // The exit status (128 + the signal for a killed child), or -1 when the program still runs
    // after the timeout.
    int Wait(pid_t pid, std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(m_running, pid);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    void KillAll()
    {
        for (pid_t pid : m_running) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        m_running.clear();
    }

private:
    std::vector<pid_t> m_running;
};
