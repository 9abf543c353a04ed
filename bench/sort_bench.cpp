// Times our SORT against `LC_ALL=C sort -f` on generated work-file lines, in the same run, with
// the same number of threads and the same memory budget, and checks that both outputs agree.
// Each is run five times, alternating, each run into a new output file with nothing left to
// write back from the run before; the median time and its run's peak memory are shown, with our
// time per line. The ratio is the median of the five pairs' ratios, each of a run of ours and the
// run of `sort` right after it, so that it holds when the machine's speed drifts during the runs.
// Beside them the engine alone: sortLines on the same files in this process, with no program
// started. Each size is measured on all the cores this program may use, then, beside it, on two
// of them (this process and the programs it starts pinned there, both sorts given two threads).
//
// usage: sort_bench [LINES...]    (default: 1000000 10000000)
// environment: KELVORA_COMMAND (the interpreter; default beside this program's build tree),
//              KELVORA_SORT_MEMORY (budget for both; default 256M), TMPDIR (files and spills).

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/file_handle.h"
#include "sort/sort_filter.h"

namespace {

struct Measure {
    double seconds = 0;
    long peakKilobytes = 0;
    int status = -1;
};

/// Every timed run starts the same way: no output left by the one before, which its redirection
/// would have to truncate (and the file system then write back at close), and nothing dirty that
/// could be written back while it runs.
void startAfresh(const std::string& output) {
    std::remove(output.c_str());
    sync();
}

/// Runs `argv` with standard input and output on the given files; times it and reads its peak
/// resident memory from wait4.
Measure runMeasured(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                    const std::string& input, const std::string& output) {
    startAfresh(output);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        for (const std::string& entry : extraEnv)
            putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Measure measure;
    measure.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.peakKilobytes = usage.ru_maxrss;
    measure.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return measure;
}

/// One work-file line of 106 bytes: a quoted 36-character key of random mixed-case words, two
/// quoted 30-character fields, CR LF.
void generate(const std::string& path, long lines) {
    static const char* const words[] = {
        "apple",   "Birch", "CEDAR", "delta", "Elm",    "fern",  "Grove", "hazel",  "IRIS",
        "juniper", "Kale",  "lemon", "Maple", "NUT",    "oak",   "Pine",  "quince", "Rose",
        "sage",    "Thyme", "ULMUS", "vine",  "Willow", "xylem", "Yew",   "zinnia"};
    std::mt19937_64 random(2024);
    std::string buffer;
    buffer.reserve(106 * 65536);
    std::ofstream out(path, std::ios::binary);
    for (long i = 0; i < lines; ++i) {
        std::string key;
        while (key.size() < 36) {
            key += words[random() % 26];
            if (random() % 4 == 0)
                key += std::to_string(random() % 100);
            key += ' ';
        }
        key.resize(36);
        char first[31];
        char second[31];
        std::snprintf(first, sizeof first, "%-30ld", static_cast<long>(random() % 1000000000));
        std::snprintf(second, sizeof second, "%-30s", words[random() % 26]);
        buffer += '"';
        buffer += key;
        buffer += "\",\"";
        buffer += first;
        buffer += "\",\"";
        buffer += second;
        buffer += "\"\r\n";
        if (buffer.size() >= 106 * 65535) {
            out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            buffer.clear();
        }
    }
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
}

constexpr int rounds = 5;

/// The run with the median time; a failed run wins, so that it shows.
Measure median(std::vector<Measure> runs) {
    for (const Measure& run : runs)
        if (run.status != 0)
            return run;
    std::sort(runs.begin(), runs.end(),
              [](const Measure& x, const Measure& y) { return x.seconds < y.seconds; });
    return runs[runs.size() / 2];
}

/// The median of the ratios of each of our runs to the run of `sort` after it.
double medianRatio(const std::vector<Measure>& ours, const std::vector<Measure>& theirs) {
    std::vector<double> ratios;
    for (std::size_t pair = 0; pair < ours.size(); ++pair)
        ratios.push_back(ours[pair].seconds / theirs[pair].seconds);
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

/// The median time of sortLines from `input` to `output` in this process.
double engineSeconds(const std::string& input, const std::string& output,
                     const kelvora::SortOptions& options) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        startAfresh(output);
        const kelvora::FileHandle in(open(input.c_str(), O_RDONLY));
        const kelvora::FileHandle out(open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        const auto start = std::chrono::steady_clock::now();
        kelvora::sortLines(in.get(), out.get(), options);
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool sameFiles(const std::string& a, const std::string& b) {
    return std::system(("cmp -s " + a + " " + b).c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atol(argv[i]));
    if (counts.empty())
        counts = {1000000, 10000000};

    const char* command = std::getenv("KELVORA_COMMAND");
    const std::string interpreter =
        command ? command : std::string(KELVORA_BENCH_BINARY_DIR "/interpreter/kelvora-command");
    const char* memory = std::getenv("KELVORA_SORT_MEMORY");
    const std::string budget = memory ? memory : "256M";
    const char* tmp = std::getenv("TMPDIR");
    const std::string directory = tmp && *tmp ? tmp : "/tmp";
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    // The first two of them.
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu)
        if (CPU_ISSET(cpu, &all))
            CPU_SET(cpu, &two);
    std::vector<cpu_set_t> coreSets{all};
    if (CPU_COUNT(&all) > 2)
        coreSets.push_back(two);

    std::printf("cores: %d of the machine's %ld, then two of them; memory budget %s, files in %s\n",
                CPU_COUNT(&all), sysconf(_SC_NPROCESSORS_ONLN), budget.c_str(), directory.c_str());
    std::printf("%10s %5s %8s %9s %8s %9s %9s %7s %10s %10s %s\n", "lines", "cores", "MB", "ours s",
                "ns/line", "engine s", "gnu s", "ratio", "ours MiB", "gnu MiB", "same");
    for (long lines : counts) {
        const std::string input = directory + "/kelvora-bench-in";
        const std::string ours = directory + "/kelvora-bench-ours";
        const std::string gnu = directory + "/kelvora-bench-gnu";
        generate(input, lines);
        for (const cpu_set_t& cores : coreSets) {
            // Pinned here, the programs started inherit the cores.
            sched_setaffinity(0, sizeof cores, &cores);
            const int threads = CPU_COUNT(&cores);
            kelvora::SortOptions engine;
            engine.memoryBudget = kelvora::parseMemoryBudget(budget);
            engine.temporaryDirectory = directory;
            engine.threads = static_cast<unsigned>(threads);
            // Alternate the two and take each one's median: the page cache and the disk treat
            // the first and the later runs differently.
            std::vector<Measure> oursRuns;
            std::vector<Measure> gnuRuns;
            for (int round = 0; round < rounds; ++round) {
                oursRuns.push_back(runMeasured({interpreter, "/C", "sort"},
                                               {"KELVORA_SORT_MEMORY=" + budget}, input, ours));
                gnuRuns.push_back(runMeasured(
                    {"sort", "-f", "--parallel=" + std::to_string(threads), "-S", budget},
                    {"LC_ALL=C"}, input, gnu));
            }
            const Measure a = median(oursRuns);
            const Measure b = median(gnuRuns);
            const bool same = a.status == 0 && b.status == 0 && sameFiles(ours, gnu);
            const double alone = engineSeconds(input, ours, engine);
            const bool engineSame = sameFiles(ours, gnu);
            std::printf("%10ld %5d %8.0f %9.2f %8.0f %9.2f %9.2f %7.2f %10.1f %10.1f %s\n", lines,
                        threads, static_cast<double>(lines) * 106 / 1e6, a.seconds,
                        a.seconds * 1e9 / static_cast<double>(lines), alone, b.seconds,
                        medianRatio(oursRuns, gnuRuns), static_cast<double>(a.peakKilobytes) / 1024,
                        static_cast<double>(b.peakKilobytes) / 1024,
                        same && engineSame ? "yes" : "NO");
            std::fflush(stdout);
        }
        sched_setaffinity(0, sizeof all, &all);
        std::remove(input.c_str());
        std::remove(ours.c_str());
        std::remove(gnu.c_str());
    }
    return 0;
}
