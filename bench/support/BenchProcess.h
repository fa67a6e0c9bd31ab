#pragma once

// What the whole-program benches share: a program run as a process of its own, timed from before
// its start to after its end (its start-up is part of its time, as it is for every tool it is held
// against), with the CPU time it and the children it waited for used; and the median and spread
// of several runs; on asking, the peak memory of the processes while they ran. Plain C++ and POSIX
// (and Linux's /proc), so any bench can use it.

#include <dirent.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace BenchProcess {

struct Timing {
    double wallSeconds = 0;
    double cpuSeconds = 0;    // user + system, of the program and the children it waited for
    double peakMegabytes = 0; // resident memory of the programs and their descendants together, when sampled
};

inline double seconds(const timeval& time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

// The resident megabytes of `roots` and every process below them now, read from /proc.
inline double residentMegabytes(const std::vector<pid_t>& roots)
{
    std::map<pid_t, std::pair<pid_t, long>> processes; // pid -> (parent, resident pages)
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (pid <= 0 || *end != '\0') {
                continue;
            }
            char path[64];
            std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
            FILE* file = std::fopen(path, "r");
            if (!file) {
                continue;
            }
            char line[1024] = {};
            const bool read = std::fgets(line, sizeof line, file) != nullptr;
            std::fclose(file);
            // The name stands in parentheses and may hold anything; the fields follow the last ')'.
            const char* fields = read ? std::strrchr(line, ')') : nullptr;
            long parent = 0;
            long pages = 0;
            if (fields && std::sscanf(fields + 2,
                                      "%*c %ld %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s "
                                      "%*s %*s %*s %*s %ld",
                                      &parent, &pages) == 2) {
                processes[pid_t(pid)] = {pid_t(parent), pages};
            }
        }
        closedir(proc);
    }
    long pages = 0;
    for (const auto& [pid, entry] : processes) {
        // Counted when it or one of its ancestors is a root.
        for (pid_t at = pid; at > 1;) {
            if (std::find(roots.begin(), roots.end(), at) != roots.end()) {
                pages += entry.second;
                break;
            }
            const auto up = processes.find(at);
            at = up == processes.end() ? 0 : up->second.first;
        }
    }
    return double(pages) * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Starts every program at once (each found on PATH when it has no slash), waits for all, and
// answers their common timing; nothing when one cannot start or exits other than with 0. With
// `samplePeak`, the processes' resident memory is summed every 50 ms and its peak answered.
inline std::optional<Timing> runAll(const std::vector<std::vector<std::string>>& programs, bool samplePeak = false)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    bool ok = true;
    for (const auto& arguments : programs) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            std::fprintf(stderr, "bench: %s cannot start\n", argv[0]);
            ok = false;
            break;
        }
        children.push_back(pid);
    }
    Timing timing;
    std::atomic<bool> done{false};
    std::thread sampler;
    if (samplePeak) {
        sampler = std::thread([&] {
            while (!done) {
                timing.peakMegabytes = std::max(timing.peakMegabytes, residentMegabytes(children));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    for (const pid_t pid : children) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ok = false;
        }
        timing.cpuSeconds += seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    timing.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    done = true;
    if (sampler.joinable()) {
        sampler.join();
    }
    if (!ok) {
        return std::nullopt;
    }
    return timing;
}

inline std::optional<Timing> run(const std::vector<std::string>& arguments, bool samplePeak = false)
{
    return runAll({arguments}, samplePeak);
}

// Several runs of one side, and what is said of them.
class Sample {
public:
    void add(double value) { m_values.push_back(value); }
    bool empty() const { return m_values.empty(); }
    double median() const
    {
        std::vector<double> sorted = m_values;
        std::sort(sorted.begin(), sorted.end());
        const size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
    }
    double lowest() const { return *std::min_element(m_values.begin(), m_values.end()); }
    double highest() const { return *std::max_element(m_values.begin(), m_values.end()); }
    // "12.30 s (12.10-12.90)"
    std::string text() const
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%8.2f s (%.2f-%.2f)", median(), lowest(), highest());
        return buffer;
    }

private:
    std::vector<double> m_values;
};

// Reads "--name N" pairs into the fields named, each N a whole number of at least 1. False, with
// the usage printed, for anything else.
inline bool readNumbers(int argc, char** argv, std::initializer_list<std::pair<const char*, int*>> fields,
                        const char* usage)
{
    bool ok = argc % 2 == 1;
    for (int i = 1; ok && i + 1 < argc; i += 2) {
        char* end = nullptr;
        const long value = std::strtol(argv[i + 1], &end, 10);
        ok = *end == '\0' && value >= 1 && value <= 1'000'000'000;
        int* field = nullptr;
        for (const auto& [name, target] : fields) {
            field = std::strcmp(argv[i], name) == 0 ? target : field;
        }
        if (ok && field != nullptr) {
            *field = int(value);
        }
        ok = ok && field != nullptr;
    }
    if (!ok) {
        std::printf("usage: %s\n", usage);
    }
    return ok;
}

// The machine's load average over the last minute, as the system reports it; the benches print
// it, since the figures of a machine busy with other work say less.
inline double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace BenchProcess
