#include "Deadline.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::atomic<bool> gAbandoned{false};

}  // namespace

// One thread that runs one job at a time. Shared between its owner and its own thread, so that
// a worker left behind outlives its DeadlineRunner.
class Worker : public std::enable_shared_from_this<Worker> {
  public:
    void start() {
        mThread = std::thread([self = shared_from_this()] { self->loop(); });
    }

    // Hands `job` over and waits until `deadline`; false when it is still running then.
    bool run(std::function<void()> job, std::chrono::steady_clock::time_point deadline) {
        std::unique_lock<std::mutex> lock(mLock);
        mJob = std::move(job);
        mDone = false;
        mChanged.notify_all();
        return mChanged.wait_until(lock, deadline, [this] { return mDone; });
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(mLock);
            mStopping = true;
            mChanged.notify_all();
        }
        mThread.join();
    }

    void abandon() { mThread.detach(); }

  private:
    void loop() {
        std::unique_lock<std::mutex> lock(mLock);
        while (true) {
            mChanged.wait(lock, [this] { return mStopping || mJob; });
            if (mStopping) return;
            std::function<void()> job = std::move(mJob);
            mJob = nullptr;
            lock.unlock();
            job();
            lock.lock();
            mDone = true;
            mChanged.notify_all();
        }
    }

    std::mutex mLock;
    std::condition_variable mChanged;
    std::function<void()> mJob;
    bool mDone = false;
    bool mStopping = false;
    std::thread mThread;
};

DeadlineRunner::DeadlineRunner(std::chrono::milliseconds timeout) : mTimeout(timeout) {}

DeadlineRunner::~DeadlineRunner() {
    if (mWorker) mWorker->stop();
}

bool DeadlineRunner::run(std::function<void()> job) {
    if (!mWorker) {
        mWorker = std::make_shared<Worker>();
        mWorker->start();
    }
    if (mWorker->run(std::move(job), std::chrono::steady_clock::now() + mTimeout)) return true;
    mWorker->abandon();
    mWorker.reset();
    markCallAbandoned();
    return false;
}

void markCallAbandoned() {
    gAbandoned = true;
}

bool anyCallAbandoned() {
    return gAbandoned;
}
