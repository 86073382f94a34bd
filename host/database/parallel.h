// Work split over the machine's cores with the standard library's threads: [0, n) cut into
// contiguous chunks, one thread each, the calling thread taking the first. Small work stays on
// the calling thread, where threads would cost more than they save.
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace wendu::host {

// The threads worth using for n items when each thread should get at least `minimum`.
inline unsigned workersFor(std::size_t n, std::size_t minimum) {
    std::size_t useful = minimum > 0 ? n / minimum : n;
    if (useful <= 1) return 1;
    // Asked once: the library reads the count of cores from a system file at every call, which
    // costs more than a small curve query itself (object snaps make hundreds of them at a move).
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::clamp<std::size_t>(useful, 1, std::min(cores, 32u)));
}

// Calls work(from, to, chunk) for chunks 0 .. chunks-1 in parallel and returns the number of
// chunks (workersFor(n, minimum)); chunk k covers [k·n/chunks, (k+1)·n/chunks), so results kept
// per chunk and merged in chunk order give what one pass in order gives. Chunk 0 runs on the
// calling thread, and so do the chunks no thread could be started for.
template <class Work>
unsigned parallelChunks(std::size_t n, std::size_t minimum, Work&& work) {
    unsigned chunks = workersFor(n, minimum);
    auto bound = [&](unsigned k) { return n * k / chunks; };
    if (chunks == 1) {
        work(std::size_t{0}, n, 0u);
        return 1;
    }
    std::vector<std::thread> threads;
    threads.reserve(chunks - 1);
    unsigned started = 1;
    for (; started < chunks; ++started) {
        try {
            threads.emplace_back([&, k = started] { work(bound(k), bound(k + 1), k); });
        } catch (const std::system_error&) {
            break;  // no more threads to be had
        }
    }
    for (unsigned k = started; k < chunks; ++k) work(bound(k), bound(k + 1), k);
    work(bound(0), bound(1), 0u);
    for (auto& t : threads) t.join();
    return chunks;
}

}  // namespace wendu::host
