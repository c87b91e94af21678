// What every benchmark program shares: the size it runs at, the folder of the company it
// generates, and its main. The test command runs each program small (`--size=small`, a few
// seconds) so that a benchmark that breaks fails the tests; run bare, a program works at full size.
// After the runs, each goal prints one line: the figure measured, the goal beside it, met or not.
// The program fails when a run reports an error (a goal not met is printed, not failed: the small
// runs are too short for their times to mean much).
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

namespace twkbench {

inline bool& smallFlag() {
  static bool small = false;
  return small;
}
// True when the program runs at its small size (the test command).
inline bool small() { return smallFlag(); }
// A count at the size the program runs at.
inline long sized(long full, long smallCount) { return small() ? smallCount : full; }

// The clock of the figures. At full size (a quiet machine, one program at a time) it is the time
// elapsed. Small, the program runs inside the test command beside every other test, a dozen
// processes on each core, and the time elapsed there is mostly the other tests' turns: the figures
// are the process's own processor time (every thread, user and system), what the same work takes
// alone on a quiet machine. The goals stay what they are; the small run's lines say so.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<Clock>;
  static constexpr bool is_steady = true;
  static time_point now() {
    timespec t{};
    ::clock_gettime(small() ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC, &t);
    return time_point(duration(rep(t.tv_sec) * 1'000'000'000 + t.tv_nsec));
  }
};
// Seconds on the figures' clock since `t0`.
inline double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }
// Set by a program whose work is mostly another process's (a database server's): its benchmarks
// ask for the time elapsed at every size, the processor time of this process being a part of it.
inline bool& elapsedOnly() {
  static bool only = false;
  return only;
}
// What a program whose figures count something else says of them (db_server_bench).
inline std::string& clockNote() {
  static std::string note;
  return note;
}
// What the figures count, for the program's output.
inline const char* clockText() {
  if (!clockNote().empty()) return clockNote().c_str();
  if (elapsedOnly()) return "times are elapsed time (most of the work is the server's, another process)";
  return small() ? "times are this process's processor time (small run, beside the other tests)" : "times are elapsed time";
}

// Two ways of doing one piece of work, each answering its seconds, run in turns `rounds` times each,
// the order turned about each round (the program's way first in the first round): work that comes
// and goes beside them falls on both alike. Answers the median of each at full size (a quiet
// machine). Small, beside the other tests, the least of each: the figures are processor time, which
// the other tests' work only adds to (their share of the core's caches and of its other half), and
// unevenly, the way that reaches into more memory more; the least is the round the least disturbed.
// (Seen on the posting, beside the whole test command: a median 0.50x the plain speed, the least
// 0.62-0.67x in five runs where the medians read 0.52-0.94x.)
struct InTurns {
  double program = 0, plain = 0;
  const char* counted = "median";   // what of the rounds was counted: "median" or "least"
};
// Any number of ways of doing the work in turns, each round starting one further along the list:
// the figure of each, in the order given (counted as above).
struct InTurnsOf {
  std::vector<double> figures;
  const char* counted = "median";
};
inline InTurnsOf inTurnsOf(int rounds, const std::vector<std::function<double()>>& ways) {
  const std::size_t n = ways.size();
  std::vector<std::vector<double>> times(n);
  for (int round = 0; round < rounds; ++round)
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t w = (std::size_t(round) + k) % n;
      times[w].push_back(ways[w]());
    }
  InTurnsOf r;
  for (std::vector<double>& v : times) {
    std::sort(v.begin(), v.end());
    r.figures.push_back(small() ? v.front() : v[v.size() / 2]);
  }
  if (small()) r.counted = "least";
  return r;
}
inline InTurns inTurns(int rounds, const std::function<double()>& program, const std::function<double()>& plain) {
  const InTurnsOf t = inTurnsOf(rounds, {program, plain});
  return {t.figures[0], t.figures[1], t.counted};
}

// The folder of a generated company: at full size one kept in the temporary folder and reused by
// later runs; small, a fresh one for this run, removed at its end.
inline std::filesystem::path companyFolder(const std::string& name) {
  namespace fs = std::filesystem;
  if (!small()) return fs::temp_directory_path() / name;
  static std::vector<fs::path> made;
  static const bool cleaned = [] {
    std::atexit([] {
      std::error_code ec;
      for (const fs::path& p : made) fs::remove_all(p, ec);
    });
    return true;
  }();
  (void)cleaned;
  std::string tmpl = (fs::temp_directory_path() / (name + "-small-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a folder in " + fs::temp_directory_path().string());
  fs::remove(tmpl);   // the company is made in a folder that does not exist yet
  made.push_back(tmpl);
  return tmpl;
}

// Runs `work` in a child process, so that its memory peak is its own, and reads back what it wrote:
// its figures after "ok ", or "error " and the problem.
inline std::string inChild(const std::function<std::string()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  std::cout.flush();
  std::cerr.flush();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string text;
    try {
      text = "ok " + work();
    } catch (const std::exception& e) {
      text = std::string("error ") + e.what();
    }
    if (::write(fds[1], text.data(), text.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (text.empty()) return "error the process ended with status " + std::to_string(status);
  return text;
}

// inChild for work that answers figures: the numbers it gave, or (no numbers) what went wrong.
struct ChildFigures {
  std::vector<double> values;
  std::string problem;
};
inline ChildFigures figuresInChild(const std::function<std::vector<double>()>& work) {
  const std::string text = inChild([&] {
    std::ostringstream out;
    for (double v : work()) out << v << ' ';
    return out.str();
  });
  ChildFigures f;
  if (text.rfind("ok ", 0) != 0) {
    f.problem = text;
    return f;
  }
  std::istringstream in(text.substr(3));
  for (double v; in >> v;) f.values.push_back(v);
  return f;
}

// The peak resident memory of the process so far, in MB.
inline double peakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

// The figures of the runs by benchmark name: seconds of real time per iteration (the median of
// repetitions, else the fastest run) and the counters.
struct Figures {
  std::map<std::string, double> seconds;
  std::map<std::string, std::map<std::string, double>> counters;
  bool has(const std::string& name) const { return seconds.count(name) != 0; }
  double time(const std::string& name) const {
    auto it = seconds.find(name);
    return it == seconds.end() ? NAN : it->second;
  }
  double counter(const std::string& name, const std::string& counter) const {
    auto it = counters.find(name);
    if (it == counters.end()) return NAN;
    auto c = it->second.find(counter);
    return c == it->second.end() ? NAN : c->second;
  }
};

struct Outcome {
  std::string figure, goal;
  bool met = false;
};
struct Goal {
  std::string what;
  std::function<Outcome(const Figures&)> check;
};
inline std::vector<Goal>& goals() {
  static std::vector<Goal> all;
  return all;
}
// A goal printed after the runs. Returns true so that it can be registered at namespace scope.
inline bool goal(std::string what, std::function<Outcome(const Figures&)> check) {
  goals().push_back({std::move(what), std::move(check)});
  return true;
}

inline std::string fixed(double v, int places = 2) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", places, v);
  return b;
}

// A window's goal: a window costs some 20-40 ms of its own whatever the file (its widgets built,
// laid out and drawn) that a baseline reading a small file without drawing does not, and the user has
// the window at once. Met when `name` takes at most `most` times `baseline`, or when the window is
// there within `ms`; the ratio and the time are both printed.
inline bool timeRatioOrWindow(std::string what, std::string name, std::string baseline, double most, double ms,
                              std::string window = "a usable window") {
  return goal(std::move(what), [=](const Figures& f) {
    const double t = f.time(name) * 1000, r = f.time(name) / f.time(baseline);
    return Outcome{fixed(r) + "x the time of " + baseline + " (the window in " + fixed(t, 1) + " ms)",
                   "at most " + fixed(most) + "x, or " + window + " within " + fixed(ms, 0) + " ms", r <= most || t < ms};
  });
}

// The time of `name` over the time of `baseline` at most `most` (or, when the baseline is the
// slower plain way, a speed-up of at least 1/most).
inline bool timeRatio(std::string what, std::string name, std::string baseline, double most) {
  return goal(std::move(what), [=](const Figures& f) {
    const double r = f.time(name) / f.time(baseline);
    return Outcome{fixed(r) + "x the time of " + baseline, "at most " + fixed(most) + "x", r <= most};
  });
}
// A benchmark's median time under a bound, in milliseconds.
inline bool timeUnder(std::string what, std::string name, double ms) {
  return goal(std::move(what), [=](const Figures& f) {
    const double t = f.time(name) * 1000;
    return Outcome{fixed(t, 1) + " ms", "under " + fixed(ms, 0) + " ms", t < ms};
  });
}

// The goal line: "GOAL program: what: figure; goal ... (met)".
inline void printGoal(const char* program, const std::string& what, const Outcome& o) {
  std::cout << "GOAL " << program << (small() ? " (small)" : "") << ": " << what << ": " << o.figure << "; goal "
            << o.goal << (o.met ? " (met)" : " (NOT MET)") << std::endl;
}

// The tests' server (TWK_TEST_SERVER) as it was when the program started. The benchmarks keep
// their companies in files, beside baselines that open the same files: the variable, which would
// send every company to the server, is cleared (db_server_bench takes the server from here).
inline std::string& testServer() {
  static std::string server;
  return server;
}

// Reads --size=small (or TWK_BENCH_SIZE=small) and takes it out of the arguments.
inline void readSize(int& argc, char** argv) {
  if (const char* s = std::getenv("TWK_TEST_SERVER")) testServer() = s;
  ::unsetenv("TWK_TEST_SERVER");
  int out = 0;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--size=small") == 0) smallFlag() = true;
    else argv[out++] = argv[i];
  }
  argc = out;
  if (const char* s = std::getenv("TWK_BENCH_SIZE"); s && std::strcmp(s, "small") == 0) smallFlag() = true;
}

class Reporter : public benchmark::ConsoleReporter {
 public:
  Figures figures;
  std::vector<std::string> errors;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      if (r.error_occurred) {
        errors.push_back(name + ": " + r.error_message);
        continue;
      }
      const bool aggregate = r.run_type == Run::RT_Aggregate;
      if (aggregate && r.aggregate_name != "median") continue;
      // Small, a benchmark timed by the library counts its processor time (see Clock); one that
      // times itself (manual time) or asks for the time elapsed (a server's share) keeps its own.
      const bool ownTime = small() && r.run_name.time_type.empty();
      const double s = (ownTime ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime()) /
                       benchmark::GetTimeUnitMultiplier(r.time_unit);
      auto it = figures.seconds.find(name);
      if (aggregate || it == figures.seconds.end() || s < it->second) {
        figures.seconds[name] = s;
        for (const auto& [k, c] : r.counters) figures.counters[name][k] = c.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// setup runs once the size is known, before the runs: 0 to go on, kSkip when there is nothing to
// measure against here (the test counts it as skipped), any other number to fail.
constexpr int kSkip = 77;
inline int main(int argc, char** argv, const char* program, const std::function<int()>& setup = {},
                const std::function<void()>& teardown = {}) {
  readSize(argc, argv);
  std::vector<char*> args(argv, argv + argc);
  static char minTime[] = "--benchmark_min_time=0.01";
  if (small()) args.insert(args.begin() + 1, minTime);   // before the caller's own flags, which win
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  if (setup)
    if (int e = setup()) return e;
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (teardown) teardown();
  benchmark::Shutdown();
  if (!goals().empty()) std::cout << "GOALS " << program << ": " << clockText() << std::endl;
  for (const Goal& g : goals()) {
    Outcome o;
    try {
      o = g.check(reporter.figures);
    } catch (const std::exception& e) {
      o = {e.what(), "", false};
    }
    if (o.figure.find("nan") != std::string::npos) continue;   // a benchmark left out by a filter
    printGoal(program, g.what, o);
  }
  for (const std::string& e : reporter.errors) std::cerr << "ERROR " << program << ": " << e << std::endl;
  return reporter.errors.empty() ? 0 : 1;
}

}  // namespace twkbench

#define TWK_BENCHMARK_MAIN(program) \
  int main(int argc, char** argv) { return twkbench::main(argc, argv, program); }
