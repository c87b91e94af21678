// A station of a test on several stations: the test program started again as its own process,
// running only the disabled case that plays the station, with its own HOME and settings folder (and,
// when asked, a host name of its own). It
// reads the test's commands on its input, a line each, and answers each with a line on a pipe of its
// own (descriptor 3, TWK_STATION_REPLY_FD), so that what its test kit prints does not mix in.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace twk_test {

// The station's side: one answer to the test.
inline void stationReply(const std::string& text) {
  static const int fd = [] {
    const char* f = std::getenv("TWK_STATION_REPLY_FD");
    return f ? std::atoi(f) : 1;
  }();
  const std::string line = text + "\n";
  if (::write(fd, line.data(), line.size()) != ssize_t(line.size())) std::_Exit(12);
}

// The test's side: a station started as its own process, on its own home and settings folder,
// running the case `childCase` ("Suite.DISABLED_Run") of this program, whatever share of the cases
// this program was given (the test kit's GTEST_ settings are not handed on). `more` adds to its
// surroundings; `hostName`, when given, makes it run as a machine of that name (a name space of its
// own for the host name).
class StationProcess {
 public:
  StationProcess(const std::string& childCase, const std::string& folder, const std::string& home,
                 const std::vector<std::string>& more = {}, const std::string& hostName = "") {
    std::filesystem::create_directories(home + "/config");
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      // its own scratch folder, home and settings (the test kit's main makes the folder), and its one case
      if (v.rfind("TWK_TEST_SCRATCH", 0) == 0 || v.rfind("HOME=", 0) == 0 || v.rfind("XDG_CONFIG_HOME=", 0) == 0 ||
          v.rfind("XDG_DATA_HOME=", 0) == 0 || v.rfind("TWK_STATION_", 0) == 0 || v.rfind("GTEST_", 0) == 0)
        continue;
      env.push_back(v);
    }
    env.push_back("HOME=" + home);
    env.push_back("XDG_CONFIG_HOME=" + home + "/config");
    env.push_back("TWK_STATION_FOLDER=" + folder);
    env.push_back("TWK_STATION_REPLY_FD=3");
    for (const auto& m : more) env.push_back(m);
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string(), filter = "--gtest_filter=" + childCase,
                disabled = "--gtest_also_run_disabled_tests";
    std::string unshare = "/usr/bin/unshare", uts = "--uts", shell = "/bin/sh", c = "-c",
                named = "hostname \"$0\" && exec \"$@\"", host = hostName;
    std::vector<char*> argv;
    if (!hostName.empty())
      for (std::string* a : {&unshare, &uts, &shell, &c, &named, &host}) argv.push_back(a->data());
    for (std::string* a : {&self, &filter, &disabled}) argv.push_back(a->data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 3);
    posix_spawn_file_actions_adddup2(&fa, 2, 1);   // what the station's test kit prints goes with the errors
    const int rc = posix_spawn(&pid_, hostName.empty() ? self.c_str() : unshare.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) throw std::runtime_error("the station cannot be started");
    to_ = in[1];
    from_ = ::fdopen(out[0], "r");
    const std::string ready = answer();
    if (ready != "ready") throw std::runtime_error("the station did not start: " + ready);
  }
  StationProcess(const StationProcess&) = delete;
  StationProcess& operator=(const StationProcess&) = delete;
  ~StationProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (to_ >= 0) ::close(to_);
    if (from_) std::fclose(from_);
  }
  pid_t pid() const { return pid_; }
  void send(const std::string& command) {
    const std::string line = command + "\n";
    if (::write(to_, line.data(), line.size()) != ssize_t(line.size())) throw std::runtime_error("the station is gone");
  }
  std::string answer() {
    char buf[4096];
    if (!std::fgets(buf, sizeof buf, from_)) return "(the station ended)";
    std::string a = buf;
    if (!a.empty() && a.back() == '\n') a.pop_back();
    return a;
  }
  std::string ask(const std::string& command) {
    send(command);
    return answer();
  }
  // Ends as the program ends: the company closed.
  void quit() {
    EXPECT_EQ(ask("quit"), "bye");
    int status = 0;
    ::waitpid(pid_, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "station " << pid_ << " ended with " << status;
    pid_ = -1;
  }
  // Ends as a killed program ends: nothing closed.
  void kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  FILE* from_ = nullptr;
};

}  // namespace twk_test
