#include "twkap/posting/process_owner.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace twkap {

namespace {
// Field 22 of /proc/<pid>/stat: the start time in clock ticks since boot; blank for a process that
// is gone or has ended and waits only to be collected.
std::string startOf(long pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto close = all.rfind(')');   // the command name may hold blanks and brackets
  if (close == std::string::npos) return {};
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  if (all.size() > close + 2 && all[close + 2] == 'Z') return {};
  for (int i = 3; i <= 22 && rest >> field; ++i) {
    if (i == 22) return field;
  }
  return {};
}

std::string hostName() {
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return "localhost";
  return buf;
}
}  // namespace

ProcessOwner ProcessOwner::self() {
  static const ProcessOwner me{hostName(), long(::getpid()), startOf(long(::getpid()))};
  ProcessOwner now = me;
  if (now.pid != long(::getpid())) now = {hostName(), long(::getpid()), startOf(long(::getpid()))};   // after fork
  return now;
}

bool ProcessOwner::running() const {
  if (pid <= 0 || host.empty()) return true;
  if (host != hostName()) return true;
  if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return false;
  std::string now = startOf(pid);
  if (now.empty()) return false;               // no such process any more
  return start.empty() || now == start;        // another process that got the same id is not the owner
}

}  // namespace twkap
