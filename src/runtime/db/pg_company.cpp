// A company on a PostgreSQL server: the schema that holds it, pinned on every connection; the two
// roles that may use it (the owner role owns the schema, its tables and functions; the clerks'
// group reads and writes rows and nothing else); the checks made at every connection that nothing
// in the schema belongs to anyone else; and the encryption the connection asks for.
#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "db/copy.h"
#include "db/engine.h"
#include "db/file.h"
#include "db/server_company.h"
#include "rt/file_write.h"

namespace db {

void setDriverError(int code, std::string_view file, int engineCode, std::string_view engineText);

namespace {

constexpr const char* kFile = "server company";

int refuse(const std::string& text) {
  setDriverError(AccessDenied, kFile, 0, text);
  return AccessDenied;
}

// The first row of a query with text parameters, its first `columns` columns as text; false when
// there is none or the query failed (the error set).
bool firstRow(Engine& e, const std::string& sql, std::initializer_list<std::string> params, std::vector<std::string>& out,
              int columns = 1) {
  out.clear();
  auto q = e.prepare(sql, kFile);
  if (!q) return false;
  int i = 0;
  for (const std::string& p : params) q->bindText(++i, p);
  if (q->step() != kRow) return false;
  for (int c = 0; c < columns; ++c) out.emplace_back(q->isNull(c) ? std::string() : std::string(q->getText(c)));
  return true;
}

// What stands in the way of using the company's schema, "" when nothing: the schema or anything in
// it belonging to a role other than the database's owner, another role allowed to make objects in
// it, or a trigger on one of its tables (the company's only ones are its guards, twk_guard and
// twk_kept (with twk_kept_new), each calling its own function of that name, and the triggers twk_sums_* keeping a
// summary of a table, calling its function twk_sums_<table>). The schema's tables and functions are found through their
// dependency on it (an index lookup), so a server with many schemas answers fast.
const char* kCompanyProblems = R"SQL(
SELECT problem FROM (
  SELECT 1 AS o, 'the schema belongs to role ' || pg_get_userbyid(n.nspowner) AS problem
    FROM pg_namespace n WHERE n.nspname = ?1
     AND n.nspowner <> (SELECT datdba FROM pg_database WHERE datname = current_database())
  UNION ALL
  SELECT 2, 'role ' || CASE WHEN a.grantee = 0::oid THEN 'PUBLIC' ELSE pg_get_userbyid(a.grantee) END ||
            ' may make objects in the schema'
    FROM pg_namespace n, aclexplode(n.nspacl) a
   WHERE n.nspname = ?1 AND a.privilege_type = 'CREATE' AND a.grantee <> n.nspowner
  UNION ALL
  SELECT 3, 'its ' || CASE c.relkind WHEN 'i' THEN 'index' WHEN 'S' THEN 'sequence' WHEN 'v' THEN 'view'
                                     ELSE 'table' END || ' "' || c.relname || '" belongs to role ' ||
            pg_get_userbyid(c.relowner)
    FROM pg_namespace n
    JOIN pg_depend d ON d.refclassid = 'pg_namespace'::regclass AND d.refobjid = n.oid
                    AND d.classid = 'pg_class'::regclass
    JOIN pg_class c ON c.oid = d.objid
   WHERE n.nspname = ?1 AND c.relowner <> n.nspowner
  UNION ALL
  SELECT 4, 'its function "' || p.proname || '" belongs to role ' || pg_get_userbyid(p.proowner)
    FROM pg_namespace n
    JOIN pg_depend d ON d.refclassid = 'pg_namespace'::regclass AND d.refobjid = n.oid
                    AND d.classid = 'pg_proc'::regclass
    JOIN pg_proc p ON p.oid = d.objid
   WHERE n.nspname = ?1 AND p.proowner <> n.nspowner
  UNION ALL
  SELECT 5, 'its table "' || c.relname || '" has a trigger "' || t.tgname || '"'
    FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace
    JOIN pg_proc f ON f.oid = t.tgfoid
   WHERE n.nspname = ?1 AND NOT t.tgisinternal
     AND NOT (f.pronamespace = n.oid AND
              ((t.tgname = 'twk_guard' AND f.proname = 'twk_guard') OR (t.tgname IN ('twk_kept', 'twk_kept_new') AND f.proname = 'twk_kept') OR
               (t.tgname IN ('twk_sums_ins', 'twk_sums_del', 'twk_sums_upd') AND
                f.proname IN ('twk_sums_' || c.relname, 'twk_sums_' || c.relname || '_ins', 'twk_sums_' || c.relname || '_del'))))
) found ORDER BY o LIMIT 1
)SQL";

std::string upTo(std::string_view text, std::size_t n) { return std::string(text.substr(0, n)); }

// The value of `key` in section [service] of the first service file holding that section, as libpq
// reads them (the user's file, then the system's); nullopt when no file names the key there.
std::optional<std::string> serviceSetting(const std::string& service, const std::string& key) {
  std::vector<std::string> files;
  if (const char* f = std::getenv("PGSERVICEFILE"); f && *f) files.emplace_back(f);
  else if (const char* home = std::getenv("HOME"); home && *home) files.push_back(std::string(home) + "/.pg_service.conf");
  const char* sys = std::getenv("PGSYSCONFDIR");
  files.push_back(std::string(sys && *sys ? sys : "/etc/postgresql-common") + "/pg_service.conf");
  auto trim = [](std::string s) {
    const auto a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  for (const std::string& f : files) {
    // a file named by a setting of the user's: read through the check of every settings file read,
    // so that a name leading to an open database or its log is never opened
    std::string text, problem;
    if (!rt::readWholeFile(f, text, problem, rt::ReadAs::Settings)) continue;
    std::istringstream in(text);
    std::string line;
    bool inSection = false, found = false;
    std::optional<std::string> value;
    while (std::getline(in, line)) {
      line = trim(line);
      if (line.empty() || line[0] == '#') continue;
      if (line.front() == '[') {
        if (inSection) break;
        inSection = line == "[" + service + "]";
        found = found || inSection;
        continue;
      }
      if (!inSection) continue;
      const auto eq = line.find('=');
      if (eq != std::string::npos && trim(line.substr(0, eq)) == key) value = trim(line.substr(eq + 1));
    }
    if (found) return value;   // the first file holding the service is the only one read
  }
  return std::nullopt;
}

struct ServerFunction {
  std::string name, signature, returns, body;
};
struct ServerGuard {
  std::string file, right, what;
  std::vector<std::string> free;
};
struct KeptFields {
  std::string file, mark, final, what;
  std::vector<std::string> kept;
};
struct ServerTable {
  std::string name, columns;
};
std::mutex registryMutex;
std::map<std::string, ClerkRights, std::less<>>& rightsOfFiles() {
  static std::map<std::string, ClerkRights, std::less<>> m;
  return m;
}
std::vector<ServerFunction>& serverFunctions() {
  static std::vector<ServerFunction> v;
  return v;
}
std::vector<ServerGuard>& serverGuards() {
  static std::vector<ServerGuard> v;
  return v;
}
std::vector<KeptFields>& keptFields() {
  static std::vector<KeptFields> v;
  return v;
}
std::vector<ServerTable>& serverTables() {
  static std::vector<ServerTable> v;
  return v;
}

// The guard of the files the clerks write only in part (guardServerFile): its arguments are the right
// the change needs, the words of the refusal and the fields any user's work changes. The owner's
// login passes (its program checks the rights itself); a clerk's login passes with a session of a
// user holding the right, or when only free fields changed.
const char* kGuardFunction = R"SQL(
DECLARE free text[]; actor text;
BEGIN
  IF pg_has_role(current_user, (SELECT relowner FROM pg_class WHERE oid = TG_RELID), 'MEMBER') THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  IF TG_OP = 'UPDATE' THEN
    free := TG_ARGV[2:TG_NARGS - 1] || ARRAY['twk_rev'];
    IF (to_jsonb(NEW) - free) = (to_jsonb(OLD) - free) THEN RETURN NEW; END IF;
  END IF;
  actor := twk_acting_user(coalesce(current_setting('twk.session', true), ''));
  IF twk_has_right(actor, TG_ARGV[0]) THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  RAISE EXCEPTION '%', CASE WHEN TG_ARGV[0] = 'administrator' THEN 'Only an administrator may change '
                            ELSE 'Only a user with the right ' || TG_ARGV[0] || ' may change ' END ||
                       TG_ARGV[1] || ' (table ' || TG_TABLE_NAME || ').'
    USING ERRCODE = '42501';
END)SQL";

// The guard of the fields a posted row keeps (keepServerFields), fired only for a row already final
// (trigger twk_kept's condition) or made final (twk_kept_new's): its arguments are the field marking
// the row final, the words of the refusal, the mark's final value and the kept fields. The owner's
// login passes, and with it the company's functions that post (they run with the owner's rights);
// on a clerk's login a row is never added final nor made final, never removed once final, and its
// mark and kept fields never change, whatever user's session.
const char* kKeptFunction = R"SQL(
DECLARE kept text[]; o jsonb; n jsonb;
BEGIN
  IF pg_has_role(current_user, (SELECT relowner FROM pg_class WHERE oid = TG_RELID), 'MEMBER') THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  IF TG_OP = 'UPDATE' AND (to_jsonb(OLD) ->> TG_ARGV[0]) IS DISTINCT FROM TG_ARGV[2] THEN
    NULL;   -- made final here: refused below
  ELSIF TG_OP = 'UPDATE' THEN
    kept := TG_ARGV[3:TG_NARGS - 1] || ARRAY[TG_ARGV[0]];
    o := to_jsonb(OLD);
    n := to_jsonb(NEW);
    IF NOT EXISTS (SELECT 1 FROM unnest(kept) k WHERE o -> k IS DISTINCT FROM n -> k) THEN RETURN NEW; END IF;
  END IF;
  RAISE EXCEPTION '%', 'No user may change ' || TG_ARGV[1] || ' (table ' || TG_TABLE_NAME || ').'
    USING ERRCODE = '42501';
END)SQL";

}  // namespace

void keepServerFields(std::string_view fileName, std::string mark, std::string final, std::vector<std::string> kept,
                      std::string what) {
  std::lock_guard lock(registryMutex);
  KeptFields k{std::string(fileName), std::move(mark), std::move(final), std::move(what), std::move(kept)};
  for (auto& f : keptFields())
    if (f.file == fileName) {
      f = std::move(k);
      return;
    }
  keptFields().push_back(std::move(k));
}

void setClerkRights(std::string_view fileName, ClerkRights rights) {
  std::lock_guard lock(registryMutex);
  rightsOfFiles()[std::string(fileName)] = rights;
}

ClerkRights clerkRights(std::string_view fileName) {
  std::lock_guard lock(registryMutex);
  auto it = rightsOfFiles().find(fileName);
  return it == rightsOfFiles().end() ? ClerkRights::ReadWrite : it->second;
}

void addServerFunction(std::string name, std::string signature, std::string returns, std::string body) {
  std::lock_guard lock(registryMutex);
  for (auto& f : serverFunctions())
    if (f.name == name && f.signature == signature) {
      f = {std::move(name), std::move(signature), std::move(returns), std::move(body)};
      return;
    }
  serverFunctions().push_back({std::move(name), std::move(signature), std::move(returns), std::move(body)});
}

void guardServerFile(std::string_view fileName, std::string right, std::string what, std::vector<std::string> free) {
  std::lock_guard lock(registryMutex);
  for (auto& g : serverGuards())
    if (g.file == fileName) {
      g = {std::string(fileName), std::move(right), std::move(what), std::move(free)};
      return;
    }
  serverGuards().push_back({std::string(fileName), std::move(right), std::move(what), std::move(free)});
}

void addServerTable(std::string name, std::string columns) {
  std::lock_guard lock(registryMutex);
  for (auto& t : serverTables())
    if (t.name == name) {
      t.columns = std::move(columns);
      return;
    }
  serverTables().push_back({std::move(name), std::move(columns)});
}

std::string quotedName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string& reusedSchema() {
  static thread_local std::string name;
  return name;
}

std::string& spareSchemaPrefix() {
  static thread_local std::string prefix;
  return prefix;
}

std::string clerksRoleName(std::string_view database) { return upTo(database, 56) + "_clerks"; }

std::string serverSslMode(const std::string& connection) {
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(connection.c_str(), &err);
  if (!opts) {
    PQfreemem(err);
    return "verify-full";
  }
  std::string mode, service;
  for (PQconninfoOption* o = opts; o->keyword; ++o) {
    if (!o->val || !*o->val) continue;
    if (std::strcmp(o->keyword, "sslmode") == 0) mode = o->val;
    if (std::strcmp(o->keyword, "service") == 0) service = o->val;
  }
  PQconninfoFree(opts);
  if (!mode.empty()) return mode;
  if (service.empty())
    if (const char* s = std::getenv("PGSERVICE"); s && *s) service = s;
  if (!service.empty())
    if (auto fromService = serviceSetting(service, "sslmode"); fromService && !fromService->empty()) return *fromService;
  // Nothing in the setting lowers it: an encrypted connection to a server whose certificate is
  // verified, name included (libpq leaves a local socket unencrypted whatever the mode).
  return "verify-full";
}

PGconn* connectToServer(const std::string& connection) {
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(connection.c_str(), &err);
  if (!opts) {
    PQfreemem(err);
    return PQconnectdb(connection.c_str());   // libpq says what it cannot read
  }
  std::vector<const char*> keys, values;
  bool hasMode = false;
  for (PQconninfoOption* o = opts; o->keyword; ++o)
    if (o->val && *o->val) {
      keys.push_back(o->keyword);
      values.push_back(o->val);
      hasMode = hasMode || std::strcmp(o->keyword, "sslmode") == 0;
    }
  // The mode decided here stands above the environment's PGSSLMODE: only the setting lowers it.
  const std::string mode = serverSslMode(connection);
  if (!hasMode) {
    keys.push_back("sslmode");
    values.push_back(mode.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* c = PQconnectdbParams(keys.data(), values.data(), 0);
  PQconninfoFree(opts);
  return c;
}

int pinServerCompany(Engine& e, const std::string& schema, ServerRoles& roles) {
  // Until the company's schema is found sound the search path is empty: names resolve in the
  // server's own catalog only, never in a schema a login may have made (such as one named after it).
  if (int err = e.exec("SET search_path TO ''", kFile)) return err;
  std::vector<std::string> r;
  if (!firstRow(e,
                "SELECT o.rolname, current_database(), session_user, "
                "CASE WHEN pg_has_role(session_user, d.datdba, 'MEMBER') THEN 'y' ELSE 'n' END "
                "FROM pg_database d JOIN pg_roles o ON o.oid = d.datdba WHERE d.datname = current_database()",
                {}, r, 4))
    return errorCode() ? errorCode() : refuse("The server does not say who owns the company's database.");
  roles.owner = r[0];
  roles.database = r[1];
  roles.login = r[2];
  roles.ownerLogin = r[3] == "y";
  roles.clerks = clerksRoleName(roles.database);
  roles.schema = schema;
  // A member of the owner role works as the owner, so that what it makes belongs to the owner.
  if (roles.ownerLogin && roles.login != roles.owner)
    if (int err = e.exec("SET ROLE " + quotedName(roles.owner), kFile)) return err;
  if (!firstRow(e, "SELECT nspname FROM pg_namespace WHERE nspname = ?1", {schema}, r)) {
    if (errorCode()) return errorCode();
    if (!roles.ownerLogin)
      return refuse("The company is not set up on this server: database \"" + roles.database + "\" has no schema \"" +
                    schema + "\". Its owner (role " + roles.owner + ") sets it up with twk --copy-to-server.");
    // Made on first use; two workstations making it at once are both served.
    const std::string make = "CREATE SCHEMA IF NOT EXISTS " + quotedName(schema);
    const std::string& reused = reusedSchema();
    const std::string& spares = spareSchemaPrefix();
    if (!reused.empty() || !spares.empty()) {
      // an earlier test's company of this process, else a spare one of an earlier process of the test
      // program (each taken by one connection only: the one holding its lock finds it still there),
      // renamed and emptied (a table never written holds no page: only the others are); when there is
      // none, a new schema
      std::string sql =
          "DO $twk$ DECLARE t record; r text; BEGIN"
          "  IF EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = " + literal(schema) + ") THEN RETURN; END IF;";
      if (!reused.empty())
        sql += "  IF EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = " + literal(reused) + ") THEN r := " + literal(reused) +
               "; END IF;";
      if (!spares.empty()) {
        std::string like;
        for (char c : spares) like += c == '_' || c == '%' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        sql += "  IF r IS NULL THEN"
               "    FOR t IN SELECT nspname FROM pg_namespace WHERE nspname LIKE " + literal(like + "%") + " LOOP"
               "      IF pg_try_advisory_xact_lock(7412003, hashtext(t.nspname)) AND"
               "         EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = t.nspname) THEN r := t.nspname; EXIT; END IF;"
               "    END LOOP;"
               "  END IF;";
      }
      sql +=
          "  IF r IS NULL THEN CREATE SCHEMA " + quotedName(schema) + "; RETURN; END IF;"
          "  EXECUTE format('ALTER SCHEMA %I RENAME TO %I', r, " + literal(schema) + ");"
          // the summaries kept of tables go first, with their triggers (made again, empty, on first
          // use): the rows deleted below would otherwise be taken off them
          "  FOR t IN SELECT c.relname, g.tgname FROM pg_trigger g JOIN pg_class c ON c.oid = g.tgrelid"
          "           JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = " + literal(schema) +
          "           AND g.tgname LIKE 'twk\\_sums\\_%' LOOP"
          "    EXECUTE format('DROP TRIGGER %I ON %I.%I', t.tgname, " + literal(schema) + ", t.relname);"
          "  END LOOP;"
          "  FOR t IN SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
          "           WHERE n.nspname = " + literal(schema) + " AND c.relkind = 'r' AND c.relname LIKE 'twk\\_sums\\_%' LOOP"
          "    EXECUTE format('DROP TABLE %I.%I', " + literal(schema) + ", t.relname);"
          "  END LOOP;"
          "  FOR t IN SELECT c.oid, c.relname, c.relkind FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
          "           WHERE n.nspname = " + literal(schema) + " AND c.relkind IN ('r', 'S') LOOP"
          "    IF t.relkind = 'r' AND pg_relation_size(t.oid) > 0 THEN"
          "      EXECUTE format('DELETE FROM %I.%I', " + literal(schema) + ", t.relname);"
          "    ELSIF t.relkind = 'S' AND pg_sequence_last_value(t.oid) IS NOT NULL THEN"
          "      PERFORM setval(t.oid, 1, false);"
          "    END IF;"
          "  END LOOP; END $twk$";
      if (e.exec(sql, kFile) && e.exec(make, kFile)) return errorCode();
    } else if (e.exec(make, kFile) && e.exec(make, kFile)) {
      return errorCode();
    }
  }
  if (firstRow(e, kCompanyProblems, {schema}, r))
    return refuse("The company's schema \"" + schema + "\" in database \"" + roles.database + "\" is not used: " + r[0] +
                  ". Everything in it must belong to the company's owner, role " + roles.owner +
                  ", and only that role may make objects in it; the server's administrator must look into this.");
  if (errorCode()) return errorCode();
  // Only now, the schema found sound, the company's schema becomes the search path, alone: the
  // server's own catalog first (as always) and temporary objects last, so that no name resolves to
  // an object of another role's schema.
  return e.exec("SET search_path TO " + quotedName(schema) + ", pg_temp", kFile);
}

int checkServerCompanyMade(Engine& e, const ServerRoles& roles) {
  std::vector<std::string> r;
  if (firstRow(e,
               "SELECT 'y' WHERE to_regclass(quote_ident(?1) || '.twk_autonum') IS NOT NULL "
               "AND EXISTS (SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
               "WHERE n.nspname = ?1 AND p.proname = 'twk_fold')",
               {roles.schema}, r))
    return 0;
  if (errorCode()) return errorCode();
  return refuse("The company is not set up on this server yet: its owner (role " + roles.owner +
                ") sets it up with twk --copy-to-server before the clerks start.");
}

bool trustedForExtensions(Engine& e, const std::string& schema) {
  std::vector<std::string> r;
  return firstRow(e,
                  "SELECT 'y' FROM pg_namespace n JOIN pg_roles o ON o.oid = n.nspowner "
                  "WHERE n.nspname = ?1 AND (o.rolsuper OR o.rolname = 'pg_database_owner' OR "
                  "n.nspowner = (SELECT datdba FROM pg_database WHERE datname = current_database()))",
                  {schema}, r);
}

int setUpServerRoles(Engine& e, const ServerRoles& roles) {
  if (!roles.ownerLogin)
    return refuse("Only the company's owner (role " + roles.owner + ") sets up its roles; login " + roles.login + " is a clerk's.");
  const std::string clerks = quotedName(roles.clerks), schema = quotedName(roles.schema), database = quotedName(roles.database);
  std::vector<std::string> r;
  if (!firstRow(e,
                "SELECT CASE WHEN rolcanlogin OR rolsuper OR rolcreaterole OR rolcreatedb OR rolbypassrls THEN 'n' "
                "ELSE 'y' END FROM pg_roles WHERE rolname = ?1",
                {roles.clerks}, r)) {
    if (errorCode()) return errorCode();
    if (e.exec("CREATE ROLE " + clerks + " NOLOGIN", kFile))
      return refuse("The clerks' group role " + roles.clerks + " cannot be made by role " + roles.owner + " (" +
                    std::string(driverErrorText()) + "). The server's administrator makes it (CREATE ROLE " + clerks +
                    " NOLOGIN); then run this again. The owner role needs no right to make roles.");
  } else if (r[0] != "y") {
    return refuse("The clerks' group role " + roles.clerks +
                  " may log in or has rights of its own on the server; a group of clerks may only hold the company's rows.");
  }
  // The database's own rights, which every company in it shares: given only when they are not in
  // place, and by one program at a time (two programs granting at once would both write the
  // database's catalog row, and one would fail).
  if (firstRow(e,
               "SELECT 'y' WHERE NOT has_database_privilege(?1::name, current_database(), 'CONNECT') OR EXISTS ("
               "SELECT 1 FROM pg_database d, aclexplode(coalesce(d.datacl, acldefault('d', d.datdba))) a "
               "WHERE d.datname = current_database() AND a.grantee = 0)",
               {roles.clerks}, r)) {
    e.lockDatabase(true);
    const int err = e.exec("REVOKE ALL ON DATABASE " + database + " FROM PUBLIC;GRANT CONNECT ON DATABASE " + database +
                               " TO " + clerks,
                           kFile);
    e.lockDatabase(false);
    if (err) return err;
  } else if (errorCode()) {
    return errorCode();
  }
  // The company's own rights, one owner's program at a time: the clerks read and write the
  // company's rows and use its functions, and may make nothing (no table, schema or temporary object).
  struct Held {
    Engine& e;
    explicit Held(Engine& en) : e(en) { e.lockSchema(true); }
    ~Held() { e.lockSchema(false); }
  } held{e};
  std::string grants =
      "REVOKE ALL ON SCHEMA " + schema + " FROM PUBLIC;"
      "GRANT USAGE ON SCHEMA " + schema + " TO " + clerks + ";"
      "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA " + schema + " TO " + clerks + ";"
      "GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA " + schema + " TO " + clerks + ";"
      "GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA " + schema + " TO " + clerks + ";"
      "ALTER DEFAULT PRIVILEGES IN SCHEMA " + schema + " GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO " + clerks + ";"
      "ALTER DEFAULT PRIVILEGES IN SCHEMA " + schema + " GRANT USAGE, SELECT ON SEQUENCES TO " + clerks + ";";
  // The files the clerks may only read, add to, or not reach at all (the logins' password hashes):
  // changed by them only through the company's functions, which run with the owner's rights and
  // check the program's user and right themselves; the company's own tables of those functions; and
  // the guards of the files the clerks change only in part.
  std::map<std::string, std::string> guardsMade, keptMade, keptNewMade;
  {
    auto q = e.prepare("SELECT t.tgname, c.relname, encode(t.tgargs, 'escape') FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                       "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = ?1 AND t.tgname IN ('twk_guard', 'twk_kept', 'twk_kept_new')",
                       kFile);
    if (!q) return errorCode();
    q->bindText(1, roles.schema);
    int rc;
    while ((rc = q->step()) == kRow)
      (q->getText(0) == std::string_view("twk_kept")       ? keptMade
       : q->getText(0) == std::string_view("twk_kept_new") ? keptNewMade
                                                           : guardsMade)[std::string(q->getText(1))] = std::string(q->getText(2));
    if (rc != kDone) return rc;
  }
  {
    std::lock_guard lock(registryMutex);
    for (const auto& [name, rights] : rightsOfFiles()) {
      const FileDef* def = dictionary().find(name);
      if (!def || rights == ClerkRights::ReadWrite) continue;
      const std::string table = schema + "." + quotedName(def->table);
      grants += "REVOKE ALL ON TABLE " + table + " FROM " + clerks + ";";
      if (rights == ClerkRights::ReadOnly) grants += "GRANT SELECT ON TABLE " + table + " TO " + clerks + ";";
      if (rights == ClerkRights::AppendOnly) grants += "GRANT SELECT, INSERT ON TABLE " + table + " TO " + clerks + ";";
      if (rights == ClerkRights::ChangeOnly)
        grants += "GRANT SELECT, INSERT ON TABLE " + table + " TO " + clerks +
                  ";DO $twk$ DECLARE c text; BEGIN SELECT string_agg(quote_ident(attname), ', ' ORDER BY attnum) INTO c "
                  "FROM pg_attribute WHERE attrelid = " + literal(table) + "::regclass AND attnum > 0 AND NOT attisdropped; "
                  "EXECUTE format('GRANT UPDATE (%s) ON TABLE %s TO %s', c, " + literal(table) + ", " + literal(clerks) +
                  "); END $twk$;";
    }
    // the summaries kept of files: written only by their triggers' functions (the owner's), read by all
    for (const std::string& kept : keptSumsTables()) {
      const std::string table = schema + "." + quotedName(kept);
      grants += "DO $twk$ BEGIN IF to_regclass(" + literal(table) + ") IS NOT NULL THEN REVOKE ALL ON TABLE " + table + " FROM " +
                clerks + "; GRANT SELECT ON TABLE " + table + " TO " + clerks + "; END IF; END $twk$;";
    }
    for (const auto& t : serverTables()) {
      const std::string table = schema + "." + quotedName(t.name);
      grants += "CREATE TABLE IF NOT EXISTS " + table + " (" + t.columns + ");REVOKE ALL ON TABLE " + table + " FROM " +
                clerks + ";";
    }
    auto function = [&](const std::string& name, const std::string& signature, const std::string& returns,
                        const std::string& body) {
      const std::string fn = schema + "." + quotedName(name) + signature;
      grants += "CREATE OR REPLACE FUNCTION " + fn + " RETURNS " + returns + " LANGUAGE plpgsql SECURITY DEFINER SET search_path = " +
                schema + ", pg_temp AS $twk$\n" + body + "\n$twk$;REVOKE ALL ON FUNCTION " + fn + " FROM PUBLIC;GRANT EXECUTE ON FUNCTION " +
                fn + " TO " + clerks + ";";
    };
    for (const auto& f : serverFunctions()) function(f.name, f.signature, f.returns, f.body);
    // A trigger's arguments as its statement gives them, and as the catalog keeps them (each ended by
    // a zero byte), to tell a trigger in place as it should be from one to make again.
    auto triggerArguments = [&](const std::vector<std::string>& v) {
      std::pair<std::string, std::string> out;
      for (const std::string& a : v) {
        out.first += (out.first.empty() ? "" : ", ") + literal(a);
        out.second += a + "\\000";
      }
      return out;
    };
    if (!serverGuards().empty()) {
      // the trigger's function runs with the rights of the login that writes (it must know whose login
      // that is); it reaches the sessions through the company's functions
      const std::string fn = schema + ".twk_guard()";
      grants += "CREATE OR REPLACE FUNCTION " + fn + " RETURNS trigger LANGUAGE plpgsql SET search_path = " + schema +
                ", pg_temp AS $twk$\n" + kGuardFunction + "\n$twk$;";
    }
    for (const auto& g : serverGuards()) {
      const FileDef* def = dictionary().find(g.file);
      if (!def) continue;
      std::vector<std::string> v{g.right, g.what};
      v.insert(v.end(), g.free.begin(), g.free.end());
      const auto [args, made] = triggerArguments(v);
      if (guardsMade[def->table] == made) continue;   // in place as it should be
      const std::string table = schema + "." + quotedName(def->table);
      grants += "DROP TRIGGER IF EXISTS twk_guard ON " + table + ";CREATE TRIGGER twk_guard BEFORE INSERT OR UPDATE OR DELETE ON " +
                table + " FOR EACH ROW EXECUTE FUNCTION " + schema + ".twk_guard(" + args + ");";
    }
    if (!keptFields().empty()) {
      const std::string fn = schema + ".twk_kept()";
      grants += "CREATE OR REPLACE FUNCTION " + fn + " RETURNS trigger LANGUAGE plpgsql SET search_path = " + schema +
                ", pg_temp AS $twk$\n" + kKeptFunction + "\n$twk$;";
    }
    for (const auto& k : keptFields()) {
      const FileDef* def = dictionary().find(k.file);
      if (!def) continue;
      // the final mark's value is an argument too, so that a trigger made for another one is made again
      std::vector<std::string> v{k.mark, k.what, k.final};
      v.insert(v.end(), k.kept.begin(), k.kept.end());
      const auto [args, made] = triggerArguments(v);
      const std::string table = schema + "." + quotedName(def->table);
      // only a row final already, or being made final, reaches the function: the writes of rows
      // still in the works cost nothing
      if (keptMade[def->table] != made)
        grants += "DROP TRIGGER IF EXISTS twk_kept ON " + table + ";CREATE TRIGGER twk_kept BEFORE UPDATE OR DELETE ON " + table +
                  " FOR EACH ROW WHEN (OLD." + quotedName(k.mark) + " = " + literal(k.final) + ") EXECUTE FUNCTION " + schema +
                  ".twk_kept(" + args + ");";
      if (keptNewMade[def->table] != made)
        grants += "DROP TRIGGER IF EXISTS twk_kept_new ON " + table + ";CREATE TRIGGER twk_kept_new BEFORE INSERT OR UPDATE ON " +
                  table + " FOR EACH ROW WHEN (NEW." + quotedName(k.mark) + " = " + literal(k.final) + ") EXECUTE FUNCTION " + schema +
                  ".twk_kept(" + args + ");";
    }
  }
  if (int err = e.exec(grants, kFile)) return err;
  // Older servers let everyone make objects in the database's "public" schema: taken back when the
  // owner may, and checked in any case.
  if (trustedForExtensions(e, "public") &&
      firstRow(e,
               "SELECT 'y' FROM pg_namespace n, aclexplode(coalesce(n.nspacl, acldefault('n', n.nspowner))) a "
               "WHERE n.nspname = 'public' AND a.grantee = 0 AND a.privilege_type = 'CREATE'",
               {}, r)) {
    e.lockDatabase(true);
    e.exec("REVOKE CREATE ON SCHEMA public FROM PUBLIC", kFile);
    e.lockDatabase(false);
  }
  clearError();
  if (firstRow(e,
               "SELECT n.nspname FROM pg_namespace n "
               "WHERE has_schema_privilege(?1::name, n.oid, 'CREATE') UNION ALL "
               "SELECT 'the database itself' WHERE has_database_privilege(?1::name, current_database()::text, 'CREATE') "
               "LIMIT 1",
               {roles.clerks}, r))
    return refuse("The clerks' group role " + roles.clerks + " may make objects in " +
                  (r[0] == "the database itself" ? r[0] : "schema \"" + r[0] + "\"") +
                  "; the server's administrator takes that right back (REVOKE CREATE ...) and runs this again.");
  return errorCode();
}

}  // namespace db
