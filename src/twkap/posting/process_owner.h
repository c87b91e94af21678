// Who holds a posting: the workstation, the process and the moment the process started, so that a
// lock left by a process that no longer runs can be told from a live one.
#pragma once

#include <string>

namespace twkap {

struct ProcessOwner {
  std::string host;
  long pid = 0;
  std::string start;   // the process's start time as the system counts it; tells a reused id apart

  static ProcessOwner self();
  bool sameAs(const ProcessOwner& o) const { return pid == o.pid && host == o.host && start == o.start; }
  // False only when the owner ran on this workstation and is certainly gone. An owner on another
  // workstation cannot be asked and counts as running; so does one with no owner recorded.
  bool running() const;
  // The name of the process's mark of presence in a company (db::Database::HoldPresence): a posting
  // process holds it, so that a workstation on another machine can tell whether it still runs.
  std::string presenceMark() const { return "process-" + host + "-" + std::to_string(pid) + "-" + start; }
};

}  // namespace twkap
