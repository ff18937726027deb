/*
 * Starts a program with posix_spawn, optionally in another SELinux domain, and keeps its pid until
 * the child is reaped. A positive mPid marks a child still to be reaped; kill, wait and waitFor
 * reap it and reset mPid to -1, so a later call cannot signal a pid the system has reused. The
 * file helpers name the output file that the child creates and read it back.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace zelktest {

namespace {

const char* contextOf(Domain domain) {
    switch (domain) {
        case Domain::kService:
            return "u:r:zelksvc:s0";
        case Domain::kServiceManager:
            return "u:r:servicemanager:s0";
        case Domain::kDebugRoot:
            return "u:r:su:s0";
        case Domain::kCaller:
            break;
    }
    // Null means no domain change, so the constructor leaves the exec context alone.
    return nullptr;
}

// Sets the calling thread's exec context ("\n": its own domain again). The child of
// posix_spawn starts with the thread's credentials, so its exec enters the domain. False when
// SELinux is not on here or the policy refuses it.
bool setExecContext(const char* context) {
    const int fd = open("/proc/thread-self/attr/exec", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const size_t length = strlen(context);
    const bool written = write(fd, context, length) == static_cast<ssize_t>(length);
    close(fd);
    return written;
}

bool selinuxEnforcing() {
    // A missing file reads as an empty string, so a system without SELinux counts as not
    // enforcing.
    return readFile("/sys/fs/selinux/enforce") == "1";
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& outputPath,
                           Domain domain) {
    const char* context = contextOf(domain);
    if (context != nullptr && selinuxEnforcing() && !setExecContext(context)) {
        fprintf(stderr, "ChildProcess: cannot start %s in %s\n", argv[0].c_str(), context);
        return;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output has to be opened first, since the next action copies it to stderr. O_APPEND
    // keeps what earlier children wrote to the same file.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&mPid, args[0], &actions, nullptr, args.data(), environ) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The context belongs to the calling thread and would otherwise carry over to the next program
    // it starts.
    if (context != nullptr) setExecContext("\n");
}

ChildProcess::~ChildProcess() {
    if (started()) kill(SIGKILL);
}

int ChildProcess::kill(int signal) {
    if (!started()) return mStatus;
    ::kill(mPid, signal);
    waitpid(mPid, &mStatus, 0);
    mPid = -1;
    return mStatus;
}

int ChildProcess::wait() {
    if (!started()) return -1;
    waitpid(mPid, &mStatus, 0);
    mPid = -1;
    return WIFEXITED(mStatus) ? WEXITSTATUS(mStatus) : -1;
}

int ChildProcess::waitFor(std::chrono::milliseconds bound) {
    if (!started()) return -1;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // WNOHANG gives 0 while the child runs, so this polls every 10 ms and can overrun the bound by
    // about one poll.
    while (waitpid(mPid, &mStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(SIGKILL);
            return kStillRunning;
        }
        usleep(10 * 1000);
    }
    mPid = -1;
    // A child that exits with 2 gives 2; one ended by SIGKILL gives -1.
    return WIFEXITED(mStatus) ? WEXITSTATUS(mStatus) : -1;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string scratchFile(const std::string& stem) {
    const char* base = getenv("ZELK_BINDER_SCRATCH");
    std::string dir = base != nullptr && *base != '\0' ? base : "/tmp";
    char name[64];
    static int sequence = 0;
    // The pid keeps parallel test processes apart and the counter keeps calls apart: a second call
    // in process 812 ends in ".812.2".
    snprintf(name, sizeof(name), "/%s.%d.%d", stem.c_str(), getpid(), ++sequence);
    const std::string path = dir + name;
    unlink(path.c_str());
    return path;
}

}  // namespace zelktest
