// Runs binder calls against a deadline. Each call runs on a worker thread; the caller waits at
// most the timeout for it. A call with no answer by then is left behind on its worker, which is
// detached and never joined: a stuck transaction holds only that thread, and the process can
// still end (see anyCallAbandoned()).

#ifndef ZELK_TOOLS_CONFORMANCE_DEADLINE_H
#define ZELK_TOOLS_CONFORMANCE_DEADLINE_H

#include <chrono>
#include <functional>
#include <memory>

class Worker;

class DeadlineRunner {
  public:
    explicit DeadlineRunner(std::chrono::milliseconds timeout);
    ~DeadlineRunner();
    DeadlineRunner(const DeadlineRunner&) = delete;
    DeadlineRunner& operator=(const DeadlineRunner&) = delete;

    // Runs `job` on the worker; false when it had not returned within the timeout. The job then
    // still runs, so everything it touches must be its own (captured by value or shared).
    bool run(std::function<void()> job);

    std::chrono::milliseconds timeout() const { return mTimeout; }

  private:
    const std::chrono::milliseconds mTimeout;
    std::shared_ptr<Worker> mWorker;
};

// True once any call was left behind: the process must then end with _exit(), without the
// static destructors that would tear libbinder down under the stuck thread.
bool anyCallAbandoned();
// Records a call left behind by other means than DeadlineRunner (a thread of the check's own).
void markCallAbandoned();

#endif  // ZELK_TOOLS_CONFORMANCE_DEADLINE_H
