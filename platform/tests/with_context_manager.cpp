// Runs one program while a context manager serves a binder device, and ends the manager after it:
//
//   aosp_with_context_manager DEVICE MANAGER PROGRAM [ARG]...
//
// `MANAGER DEVICE` starts first; PROGRAM starts once handle 0 on DEVICE answers a ping.
// binderDriverInterfaceTest needs a context manager on /dev/binder, where the cross-process
// suite's fault tests need none, so the manager lives only as long as that one program.
//
// Exit status: PROGRAM's, or 128 + the signal that ended it; 2 when the manager did not come up.

#include <binder/IBinder.h>
#include <binder/IPCThreadState.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>

#include <signal.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// Starts argv[0]; the child never outlives this process, even when a time bound kills it.
pid_t start(char* const argv[]) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        execv(argv[0], argv);
        perror(argv[0]);
        _exit(127);
    }
    return pid;
}

// Until the manager has become the context manager, the driver answers handle 0 with a dead
// reply.
bool contextManagerAnswers() {
    android::Parcel data, reply;
    return android::IPCThreadState::self()->transact(0, android::IBinder::PING_TRANSACTION, data,
                                                     &reply, 0) == android::NO_ERROR;
}

int exitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s DEVICE MANAGER PROGRAM [ARG]...\n", argv[0]);
        return 2;
    }
    char* managerArgv[] = {argv[2], argv[1], nullptr};
    const pid_t manager = start(managerArgv);
    if (manager < 0) return 2;

    android::ProcessState::initWithDriver(argv[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (!contextManagerAnswers()) {
        if (waitpid(manager, &status, WNOHANG) == manager) {
            fprintf(stderr, "%s: %s %s ended (status %d) before it served\n", argv[0], argv[2],
                    argv[1], exitCode(status));
            return 2;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            fprintf(stderr, "%s: no context manager on %s after 10 s\n", argv[0], argv[1]);
            kill(manager, SIGKILL);
            waitpid(manager, nullptr, 0);
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    const pid_t program = start(argv + 3);
    status = 0;
    if (program > 0) waitpid(program, &status, 0);
    kill(manager, SIGKILL);
    waitpid(manager, nullptr, 0);
    return program > 0 ? exitCode(status) : 2;
}
