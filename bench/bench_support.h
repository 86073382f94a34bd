// What the benchmarks share: the process's memory as the kernel reports it, resetting its peak,
// a repeatable random generator, and running a program as a child with its output captured.
// Header-only: every bench/*.cpp is a program of its own.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace wendu::bench {

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"); -1 if missing.
inline long statusKb(std::string_view key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
            line[key.size()] == ':') {
            long kb = -1;
            std::string_view rest(line);
            rest.remove_prefix(key.size() + 1);
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                rest.remove_prefix(1);
            std::from_chars(rest.data(), rest.data() + rest.size(), kb);
            return kb;
        }
    return -1;
}

// Sets the peak back to the current resident size, so that the next operation's peak is
// measured on its own. False where the kernel does not allow it.
inline bool resetPeak() {
    int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0) return false;
    bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A small deterministic generator (splitmix64), so that every run draws the same drawing.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform(double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1.0p-53;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(double p) { return uniform(0, 1) < p; }

  private:
    std::uint64_t state_;
};

// A finished child: what it wrote to its standard output, how it ended, and its resources.
struct ChildProcess {
    bool started = false;  // false: no pipe or no fork; `failure` says which
    std::string failure;
    std::string output;
    int status = 0;  // as wait4 gives it
    struct rusage usage {};
    double wallSeconds = 0;
};

// Runs the program args[0] with the arguments, its standard output captured.
inline ChildProcess runCapturingOutput(const std::vector<std::string>& args) {
    ChildProcess child;
    int fds[2];
    if (::pipe(fds) != 0) {
        child.failure = "cannot make a pipe";
        return child;
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        child.failure = "cannot fork";
        return child;
    }
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    ::close(fds[1]);
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        child.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    while (::wait4(pid, &child.status, 0, &child.usage) < 0 && errno == EINTR) {
    }
    child.wallSeconds = secondsSince(start);
    child.started = true;
    return child;
}

}  // namespace wendu::bench
