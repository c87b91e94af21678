// The tests' server's connections, kept when their company closes for the process's next company.
#include <mutex>

#include "db/pg_engine_p.h"

namespace db::pg {

namespace {

// The tests' server only (the owner's setting TWK_TEST_SERVER): a connection closed with its company
// is kept, its session wiped (DISCARD ALL: settings, role, prepared statements, temporary objects,
// session locks), and the process's next company on that server takes it instead of a new one. A new
// server process, and its first look at every table it touches, costs the server many times what a
// test's own statements do; the process's next company is mostly its earlier one renamed and emptied
// (reusedSchema), whose tables that server process knows already. Kept for the process that made it
// only (a forked child never touches its parent's connections), never closed on exit (the list is
// never destroyed: a child's exit must not end its parent's sessions).
struct KeptConnection {
  PGconn* c;
  pid_t pid;
};
constexpr std::size_t kMostKept = 4;
std::mutex keptMutex;
std::vector<KeptConnection>& keptConnections() {
  static auto* kept = new std::vector<KeptConnection>;
  return *kept;
}

}  // namespace

bool keepsTestConnection(const std::string& conninfo) {
  const std::string& server = testServerRoute();
  return !server.empty() && conninfo == server;
}

PGconn* takeKeptConnection() {
  for (;;) {
    PGconn* c = nullptr;
    {
      std::lock_guard lock(keptMutex);
      auto& kept = keptConnections();
      for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->pid == ::getpid()) {
          c = it->c;
          kept.erase(it);
          break;
        }
    }
    if (!c) return nullptr;
    PGresult* r = PQexec(c, "");
    const bool answers = PQresultStatus(r) == PGRES_EMPTY_QUERY && PQstatus(c) == CONNECTION_OK;
    PQclear(r);
    if (answers) return c;
    PQfinish(c);
  }
}

bool keepConnection(PGconn* c) {
  if (PQstatus(c) != CONNECTION_OK || PQpipelineStatus(c) != PQ_PIPELINE_OFF || PQtransactionStatus(c) != PQTRANS_IDLE)
    return false;
  {
    std::lock_guard lock(keptMutex);
    if (keptConnections().size() >= kMostKept) return false;
  }
  PGresult* r = PQexec(c, "DISCARD ALL");
  const bool wiped = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  if (!wiped) return false;
  std::lock_guard lock(keptMutex);
  keptConnections().push_back({c, ::getpid()});
  return true;
}

}  // namespace db::pg
