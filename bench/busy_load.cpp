#include "busy_load.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace VeltBench {

namespace {

// Where each thread leaves its last value, so that its work counts.
std::atomic<std::uint64_t> sink{0};

void Spin(const std::atomic<bool>& stop, std::chrono::steady_clock::time_point end)
{
    // Arithmetic the compiler cannot drop, and the clock read only now and then so that the
    // thread spends its time computing.
    std::uint64_t value = 88172645463325252ULL;
    for (unsigned round = 0; !stop.load(std::memory_order_relaxed); ++round) {
        value ^= value << 13;
        value ^= value >> 7;
        value ^= value << 17;
        if (round % 4096 == 0 && std::chrono::steady_clock::now() >= end)
            break;
    }
    sink.fetch_xor(value, std::memory_order_relaxed);
}

} // namespace

BusyLoad::BusyLoad(std::chrono::steady_clock::duration limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    const unsigned processors = std::max(1U, std::thread::hardware_concurrency());
    threads.reserve(processors);
    for (unsigned i = 0; i < processors; ++i)
        threads.emplace_back(Spin, std::cref(stop), end);
}

BusyLoad::~BusyLoad()
{
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace VeltBench
