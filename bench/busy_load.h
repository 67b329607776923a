// A load beside a timing benchmark: one busy thread per processor, each spinning until it is
// stopped or its time runs out, so that a run shows what a loaded machine does to timing.
#ifndef VELT_BENCH_BUSY_LOAD_H
#define VELT_BENCH_BUSY_LOAD_H

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace VeltBench {

class BusyLoad {
public:
    // Starts the threads; each stops by itself after the limit, should the load outlive
    // what it was started for.
    explicit BusyLoad(std::chrono::steady_clock::duration limit);
    // Stops the threads and waits for them.
    ~BusyLoad();
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

    std::size_t Threads() const { return threads.size(); }

private:
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
};

} // namespace VeltBench

#endif // VELT_BENCH_BUSY_LOAD_H
