/*
 * Runs a job on a worker thread: start() sets busy_, run() clears it after the job, and wait()
 * sleeps until then.
 */
#include "core/io_thread.h"

#include <csignal>
#include <pthread.h>

namespace tabrino {

IoThread::IoThread(std::function<void()> job) : job_(std::move(job)) {
    sigset_t all, old;
    sigfillset(&all);
    // The new thread inherits this mask, so signals are blocked from its first instruction.
    pthread_sigmask(SIG_SETMASK, &all, &old);
    thread_ = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

IoThread::~IoThread() {
    {
        std::lock_guard lock(m_);
        quit_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void IoThread::run() {
    std::unique_lock lock(m_);
    for (;;) {
        cv_.wait(lock, [this] { return busy_ || quit_; });
        // A job already started still runs when quit_ is set.
        if (!busy_)
            return;
        lock.unlock();
        job_();
        lock.lock();
        busy_ = false;
        cv_.notify_all();
    }
}

void IoThread::start() {
    {
        std::lock_guard lock(m_);
        busy_ = true;
    }
    cv_.notify_all();
}

void IoThread::wait() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return !busy_; });
}

} // namespace tabrino
