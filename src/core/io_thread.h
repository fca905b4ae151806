#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tabrino {

// A second thread that runs one job at a time for a reader or a writer, so that
// a file's reads or writes overlap the conversion. What the job reads before
// start() and writes before it ends is seen by the caller after wait().
// Signals are blocked in the thread: a Ctrl-C must reach the converting thread,
// which may be waiting in a read of its own.
class IoThread {
public:
    explicit IoThread(std::function<void()> job);
    ~IoThread();
    IoThread(const IoThread&) = delete;
    IoThread& operator=(const IoThread&) = delete;

    // Runs the job once; the previous run must have been waited for.
    void start();
    // Returns once the job started last has ended (at once when none runs).
    void wait();

private:
    void run();

    std::function<void()> job_;
    std::mutex m_;
    std::condition_variable cv_;
    bool busy_ = false;
    bool quit_ = false;
    std::thread thread_;
};

} // namespace tabrino
