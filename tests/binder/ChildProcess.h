// Programs the cross-process suite starts: the service, host processes. Each child is ended by
// its own pid, and never outlives its owner.

#ifndef ZELK_TESTS_BINDER_CHILD_PROCESS_H
#define ZELK_TESTS_BINDER_CHILD_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace zelktest {

// The SELinux domain a child starts in, where the binder VM enforces its policy
// (tests/binder/sepolicy): the caller's own, the one of the service that registers "zelksvc" and
// the other names the tests make up, servicemanager's on /dev/binder, or a userdebug build's root
// shell (su), where an integrator runs Android's own tools. Elsewhere every child runs as its
// caller.
enum class Domain { kCaller, kService, kServiceManager, kDebugRoot };

class ChildProcess {
  public:
    // Starts argv[0] in `domain` with its output (stdout and stderr) appended to `outputPath`.
    ChildProcess(const std::vector<std::string>& argv, const std::string& outputPath,
                 Domain domain = Domain::kCaller);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return mPid; }
    bool started() const { return mPid > 0; }
    // Sends `signal` and reaps the child. Returns its wait status.
    int kill(int signal);
    // Waits for the child to end on its own. Returns its exit code, or -1 when it was killed by
    // a signal or never started.
    int wait();
    // The same, for at most `bound`; a child still running then is killed with SIGKILL, and
    // the result is kStillRunning.
    int waitFor(std::chrono::milliseconds bound);
    static constexpr int kStillRunning = -2;

  private:
    pid_t mPid = -1;
    int mStatus = 0;
};

// Whole contents of a file; empty when it does not exist.
std::string readFile(const std::string& path);

// A fresh, empty file under the suite's scratch folder, named after `stem`.
std::string scratchFile(const std::string& stem);

}  // namespace zelktest

#endif  // ZELK_TESTS_BINDER_CHILD_PROCESS_H
