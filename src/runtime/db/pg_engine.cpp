// The PostgreSQL engine: a company on a database server, reached through libpq.  Statements are
// prepared once per connection; rows are locked one by one (a save waits only for the rows it
// writes); the server's states are mapped to the store's error numbers.
// Its classes are in pg_engine_p.h; the writes sent ahead in pg_send_ahead.cpp.
#include "db/pg_engine_p.h"

#include "db/copy.h"

namespace db {

namespace {

// The case-blind sort key of rt::foldKey as an SQL function (for orders on text columns without a
// folded column of their own); the table of cases run on both engines keeps the two the same.
const char* kFoldFunctionHead = R"SQL(
CREATE OR REPLACE FUNCTION twk_fold(t text) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $f$)SQL";
const char* kFoldFunctionBody = R"SQL(
  SELECT CASE WHEN p = u THEN u ELSE p || chr(1) || u END
  FROM (SELECT u, replace(replace(replace(replace(
                 translate(u, 'ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝ', 'AAAAAACEEEEIIIIDNOOOOOOUUUUY'),
                 'Æ', 'AE'), 'Þ', 'TH'), 'ß', 'SS'), 'ÿ', 'Y') AS p
        FROM (SELECT translate(rtrim(t, ' '),
                 'abcdefghijklmnopqrstuvwxyzàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ',
                 'ABCDEFGHIJKLMNOPQRSTUVWXYZÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ') AS u) a) b
)SQL";

}  // namespace

namespace pg {

int pgError(PGconn* c, const PGresult* r, std::string_view file) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  std::string st = state ? state : "";
  std::string text = r ? PQresultErrorMessage(r) : "";
  if (text.empty() && c) text = PQerrorMessage(c);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  int code = DriverError;
  if (!c || PQstatus(c) != CONNECTION_OK) {
    text = "The connection to the company's database server was lost: " + text;
    st = st.empty() ? "08006" : st;
  } else if (st == "23505") {
    code = DuplicateKey;
  } else if (st == "55P03" || st == "40P01" || st == "57014") {
    code = FileLocked;   // a lock wait that timed out, a deadlock, a cancelled wait
  } else if (st == "42501" || st == "28000" || st == "28P01") {
    code = AccessDenied;
  } else if (st == "3D000") {
    code = FileNotFound;
  } else if (st.rfind("08", 0) == 0) {
    text = "The connection to the company's database server was lost: " + text;
  }
  // The engine's code: the SQLSTATE's five characters as a number of base 36.
  setDriverError(code, file, st.empty() ? 0 : int(std::strtol(st.c_str(), nullptr, 36)), text);
  return code;
}

PgQuery::~PgQuery() {
  reset();
  if (!engineAlive_ || !*engineAlive_) return;   // its connection is gone with its engine
  if (g_ && std::find(e_.gathering_.begin(), e_.gathering_.end(), this) != e_.gathering_.end()) e_.sendGathered(*this);
  if (!name_.empty() && epoch_ == e_.epoch_ && PQstatus(e_.c_) == CONNECTION_OK && !e_.inTransaction())
    PQclear(e_.run("DEALLOCATE " + name_));
}

bool PgQuery::prepareOn(PGconn* c) {
  engineAlive_ = e_.alive_;
  if (!e_.connected()) {
    pgError(c, nullptr, file_);
    return false;
  }
  if (e_.txOpen_ && e_.settle()) return false;   // (a statement is prepared outside the pipeline)
  name_ = "twk_q" + std::to_string(++e_.names_);
  PGresult* r = PQprepare(c, name_.c_str(), sql_.c_str(), int(vals_.size()), types_.data());
  bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!ok) pgError(c, r, file_);
  PQclear(r);
  epoch_ = e_.epoch_;
  return ok;
}

int PgQuery::step() {
  if (!res_) {
    if (epoch_ != e_.epoch_ || !e_.connected()) {
      if (!e_.connected()) return pgError(e_.c_, nullptr, file_);
      if (!prepareOn(e_.c_)) return errorCode();
    }
    std::vector<const char*> v;
    params(v);
    // A failed write inside a transaction would end the whole transaction on the server: each update
    // there is its own savepoint, so a duplicate key (which the caller may answer) leaves it usable.
    bool guard = write_ && e_.txOpen_;
    if (e_.txOpen_ && e_.aheadCode_) return e_.aheadError();   // the transaction cannot be kept
    if (e_.pipelined() && !guard) {
      // writes sent ahead wait for their answers: the statement goes after them, one round trip for all
      if (int e = e_.answer(this)) {
        reset();
        return e;
      }
    } else {
      if (guard) PQclear(e_.run("SAVEPOINT twk_w"));
      if (e_.txOpen_ && e_.aheadCode_) return e_.aheadError();
      res_ = PQexecPrepared(e_.c_, name_.c_str(), int(v.size()), v.data(), lens_.data(), fmts_.data(), 0);
    }
    ExecStatusType st = PQresultStatus(res_);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
      int e = pgError(e_.c_, res_, file_);
      if (guard) PQclear(e_.run("ROLLBACK TO SAVEPOINT twk_w; RELEASE SAVEPOINT twk_w"));
      else e_.aborted(e);
      reset();
      return e;
    }
    if (guard) PQclear(e_.run("RELEASE SAVEPOINT twk_w"));
    const char* n = PQcmdTuples(res_);
    changes_ = n && *n ? std::strtoll(n, nullptr, 10) : 0;
    row_ = -1;
  }
  return ++row_ < PQntuples(res_) ? kRow : kDone;
}

void PgQuery::params(std::vector<const char*>& v) {
  v.resize(vals_.size());
  for (std::size_t i = 0; i < vals_.size(); ++i) {
    std::string& s = vals_[i];
    fmts_[i] = 0;
    switch (kinds_[i]) {
      case 'i': s = std::to_string(ints_[i]); break;
      case 'r': s = rt::realToChars(reals_[i], std::chars_format::general, 17); break;   // never the user's decimal comma
      default:
        if (views_[i].data() != s.data()) s.assign(views_[i]);
        fmts_[i] = kinds_[i] == 'b';
        break;
    }
    v[i] = s.data();
    lens_[i] = int(s.size());
  }
}

bool PgQuery::send() {
  std::vector<const char*> v;
  params(v);
  // libpq sends the pipeline's statements when its buffer fills (or at the sync): the server is
  // woken once for a run of writes, not once a statement
  return PQsendQueryPrepared(e_.c_, name_.c_str(), int(v.size()), v.data(), lens_.data(), fmts_.data(), 0) == 1;
}

}  // namespace pg

std::unique_ptr<Engine> openPostgres(const std::string& conninfo, const std::string& schema, int waitMs, int& error) {
  auto e = std::make_unique<pg::PgEngine>();
  e->waitMs_ = waitMs;
  e->schema_ = schema;
  if (pg::keepsTestConnection(conninfo)) {
    e->keptFor_ = ::getpid();
    e->c_ = pg::takeKeptConnection();
  }
  if (!e->c_) e->c_ = connectToServer(conninfo);
  if (PQstatus(e->c_) != CONNECTION_OK) {
    std::string text = PQerrorMessage(e->c_);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    int code = text.find("does not exist") != std::string::npos ? FileNotFound
               : text.find("password") != std::string::npos ? AccessDenied
                                                             : DriverError;
    setDriverError(code, "server company", 0, "Cannot reach the company's database server: " + text);
    error = code;
    return nullptr;
  }
  PQsetClientEncoding(e->c_, "UTF8");
  // Two workstations opening a new company at once make its schema one after the other.
  e->lockSchema(true);
  struct Unlock {
    pg::PgEngine& e;
    ~Unlock() { e.lockSchema(false); }
  } unlock{*e};
  if ((error = e->session())) return nullptr;
  // The company's own tables are made on first use; the numbering table and the fold function now,
  // by the owner (a clerk's login finds them made).
  if (!e->roles_.ownerLogin) {
    if ((error = checkServerCompanyMade(*e, e->roles_))) return nullptr;
    return e;
  }
  // Both asked for first: written only when missing or (the function) of another version, so that a
  // connection's start writes nothing to the server's catalog.
  bool numbering = false;
  std::string fold;
  {
    auto q = e->prepare("SELECT to_regclass('twk_autonum') IS NOT NULL, (SELECT p.prosrc FROM pg_proc p WHERE p.proname = "
                        "'twk_fold' AND p.pronamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()))",
                        "twk_autonum");
    if (!q || q->step() != kRow) {
      error = errorCode() ? errorCode() : DriverError;
      return nullptr;
    }
    numbering = q->getText(0) == "t";
    fold = q->isNull(1) ? std::string() : std::string(q->getText(1));
  }
  std::string make;
  if (!numbering)
    make += "CREATE TABLE IF NOT EXISTS twk_autonum (file TEXT COLLATE \"C\" NOT NULL, scope BYTEA NOT NULL, "
            "last BIGINT NOT NULL, PRIMARY KEY (file, scope));";
  if (fold != kFoldFunctionBody) make += std::string(kFoldFunctionHead) + kFoldFunctionBody + "$f$";
  if (!make.empty() && (error = e->exec(make, "twk_autonum"))) return nullptr;
  return e;
}

void handOverTestSchemas(const std::string& conninfo, const std::vector<std::string>& schemas, const std::string& prefix) {
  if (schemas.empty()) return;
  PGconn* c = pg::keepsTestConnection(conninfo) ? pg::takeKeptConnection() : nullptr;
  if (!c) c = connectToServer(conninfo);
  if (PQstatus(c) == CONNECTION_OK) {
    std::string sql = "DO $twk$ BEGIN";
    for (const std::string& s : schemas)
      sql += " BEGIN ALTER SCHEMA " + quotedName(s) + " RENAME TO " + quotedName(prefix + s.substr(s.find('_') + 1)) +
             "; EXCEPTION WHEN OTHERS THEN NULL; END;";
    sql += " END $twk$";
    PQclear(PQexec(c, sql.c_str()));
  }
  PQfinish(c);
}

std::string serverSettingProblem(const std::string& connection) {
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(connection.c_str(), &err);
  if (!opts) {
    std::string text = err ? err : "it cannot be read";
    PQfreemem(err);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return "The server connection setting is not valid: " + text;
  }
  std::string problem;
  for (PQconninfoOption* o = opts; o->keyword; ++o)
    if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val)
      problem = "The server connection setting holds a password. Put the password in the password file "
                "(~/.pgpass, or the file PGPASSFILE names) instead.";
  PQconninfoFree(opts);
  return problem;
}

}  // namespace db
