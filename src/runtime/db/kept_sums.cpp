// The summaries the store keeps of a file (keepSums): a table of the file's row counts and sums by
// group, kept by triggers on the file's table, so that every writer keeps it (any window, any
// workstation, the server's clerks) and a reader reads a handful of rows instead of the file.
//
// On SQLite (one writer at a time) each group is one row, added to in place. On a server the
// triggers only add rows (one per change of a row, the change's counts and sums), so that writers
// that change rows of the same group never wait for each other, nor deadlock through the summary;
// a reader sums the rows of each group, and folds them into one row each once they grow many.
//
// The summary exists only with its triggers and right: it is made, triggers and figures from the
// file's rows, in one transaction, and a table made afresh (an earlier layout brought up to date)
// drops it in the transaction that remakes the table. A file without its summary (a company of an
// earlier version opened by a clerk's login, before its owner's program made it) is summed row by
// row.
#include <map>
#include <mutex>
#include <stdexcept>

#include "db/engine.h"
#include "db/store.h"

namespace db {

namespace {

struct KeptDef {
  std::vector<std::string> groups, sums;
};
std::mutex keptMutex;
std::map<std::string, KeptDef, std::less<>>& keptDefs() {
  static std::map<std::string, KeptDef, std::less<>> m;
  return m;
}

// The columns and expressions of a file's summary.
struct KeptShape {
  std::vector<std::string> groupCols, sumCols;              // quoted column names of the summary
  std::vector<const FieldDef*> groupFields, sumFields;
  std::vector<bool> nonZero;
  // a group's value of the file's row named by `q` ("NEW.", "OLD.", "")
  std::string groupExpr(std::size_t i, const std::string& q) const {
    const std::string c = q + Table::column(*groupFields[i], 0);
    return nonZero[i] ? "CASE WHEN " + c + "<>0 THEN 1 ELSE 0 END" : c;
  }
  std::string allColumns() const {
    std::string s;
    for (const auto& c : groupCols) s += c + ",";
    s += "twk_rows";
    for (const auto& c : sumCols) s += "," + c;
    return s;
  }
  // the values of one change: the row `q`'s groups, `sign` row and its sums times sign
  std::string values(const std::string& q, const char* sign) const {
    std::string s = "(";
    for (std::size_t i = 0; i < groupCols.size(); ++i) s += groupExpr(i, q) + ",";
    s += sign;
    for (const FieldDef* f : sumFields) s += std::string(",") + (sign[0] == '-' ? "-" : "") + q + Table::column(*f, 0);
    return s + ")";
  }
  // the file's columns the summary reads (a change of no other column leaves it as it is)
  std::vector<std::string> readColumns() const {
    std::vector<std::string> out;
    auto add = [&](const FieldDef* f) {
      const std::string c = Table::column(*f, 0);
      if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    };
    for (const FieldDef* f : groupFields) add(f);
    for (const FieldDef* f : sumFields) add(f);
    return out;
  }
};

KeptShape shapeOf(const FileDef& def, const KeptDef& k) {
  KeptShape s;
  for (const std::string& g : k.groups) {
    const GroupField grouped = groupField(def, g);
    const FieldDef& f = *grouped.field;
    const bool nz = grouped.nonZero;
    if (f.kind == Kind::Opaque || f.kind == Kind::Real || (f.kind == Kind::Decimal && f.size > 18))
      throw std::logic_error(def.name + ": " + f.name + " cannot group a summary");
    s.groupFields.push_back(&f);
    s.nonZero.push_back(nz);
    s.groupCols.push_back(Table::quote(nz ? f.name + "_nz" : f.name));
  }
  for (const std::string& n : k.sums) {
    const FieldDef& f = summedField(def, n);
    s.sumFields.push_back(&f);
    s.sumCols.push_back(Table::quote("sum_" + f.name));
  }
  return s;
}

std::vector<std::string> unquoted(const KeptShape& s) {
  std::vector<std::string> out;
  auto plain = [](const std::string& q) { return q.substr(1, q.size() - 2); };
  for (const auto& c : s.groupCols) out.push_back(plain(c));
  out.push_back("twk_rows");
  for (const auto& c : s.sumCols) out.push_back(plain(c));
  return out;
}

}  // namespace

void keepSums(std::string_view fileName, std::vector<std::string> groups, std::vector<std::string> sums) {
  std::lock_guard lock(keptMutex);
  keptDefs()[std::string(fileName)] = {std::move(groups), std::move(sums)};
}

std::string keptSumsTable(std::string_view table) { return "twk_sums_" + std::string(table); }

std::vector<std::string> keptSumsTables() {
  std::vector<std::string> out;
  std::lock_guard lock(keptMutex);
  for (const auto& [file, k] : keptDefs())
    if (const FileDef* d = dictionary().find(file)) out.push_back(keptSumsTable(d->table));
  return out;
}

bool Table::keepsSums() const {
  std::lock_guard lock(keptMutex);
  return keptDefs().count(def_.name) != 0;
}

int Table::openKeptSums(bool remade) {
  kept_ = false;
  KeptDef k;
  {
    std::lock_guard lock(keptMutex);
    auto it = keptDefs().find(def_.name);
    if (it == keptDefs().end()) return 0;
    k = it->second;
  }
  Engine& en = engine();
  const bool server = en.isServer();
  const KeptShape s = shapeOf(def_, k);
  const std::string sums = keptSumsTable(def_.table), qs = quote(sums), qt = quote(def_.table);
  const std::string trig = "twk_sums_" + def_.table;   // the triggers' names begin so (SQLite: one namespace)
  // In place: the summary's columns as this version makes them, and its triggers.
  if (!remade) {
    std::vector<std::string> cols;
    if (!en.columns(sums, cols, def_.name)) return errorCode();
    if (cols == unquoted(s)) {
      // (on a server the insert's and the delete's once a statement: tgtype without its row bit)
      QueryPtr q = server ? en.prepare("SELECT COUNT(*) FROM pg_catalog.pg_trigger t WHERE t.tgrelid = to_regclass(?1) "
                                       "AND (t.tgname = 'twk_sums_upd' OR (t.tgname IN ('twk_sums_ins', 'twk_sums_del') "
                                       "AND (t.tgtype & 1) = 0))",
                                       def_.name)
                          : en.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 AND name IN ('" +
                                           trig + "_ins', '" + trig + "_del', '" + trig + "_upd')",
                                       def_.name);
      if (!q) return errorCode();
      q->bindText(1, server ? qt : def_.table);
      if (q->step() != kRow) return errorCode();
      if (q->getInt(0) == 3) {
        kept_ = true;
        return 0;
      }
    }
  }
  // A clerk's login makes nothing: the file is summed row by row until the owner's program made it.
  if (!en.makesTables()) return 0;

  std::string groups, all = s.allColumns(), fill = "INSERT INTO " + qs + " (" + all + ") SELECT ";
  for (std::size_t i = 0; i < s.groupCols.size(); ++i) {
    groups += (i ? "," : "") + s.groupExpr(i, "");
    fill += s.groupExpr(i, "") + ",";
  }
  fill += "COUNT(*)";
  for (const FieldDef* f : s.sumFields) fill += ",COALESCE(SUM(" + column(*f, 0) + "),0)";
  fill += " FROM " + qt + (groups.empty() ? "" : " GROUP BY " + groups);
  std::string changed, of;
  for (const std::string& c : s.readColumns()) {
    changed += (changed.empty() ? "" : " OR ") + std::string(server ? "OLD." + c + " IS DISTINCT FROM NEW." + c : "OLD." + c + " IS NOT NEW." + c);
    of += (of.empty() ? "" : ",") + c;
  }
  std::string sql;
  if (!server) {
    std::string cols, keyCols, add;
    for (std::size_t i = 0; i < s.groupCols.size(); ++i) {
      const FieldDef& f = *s.groupFields[i];
      cols += s.groupCols[i] + " " + (s.nonZero[i] ? std::string("INTEGER NOT NULL") : en.columnType(f, false)) + ",";
      keyCols += (i ? "," : "") + s.groupCols[i];
    }
    cols += "twk_rows INTEGER NOT NULL";
    for (const auto& c : s.sumCols) cols += "," + c + " INTEGER NOT NULL";
    std::string update = "twk_rows=twk_rows+excluded.twk_rows";
    for (const auto& c : s.sumCols) update += "," + c + "=" + c + "+excluded." + c;
    auto change = [&](const std::string& q, const char* sign) {
      return "INSERT INTO " + qs + " (" + all + ") VALUES " + s.values(q, sign) +
             (keyCols.empty() ? std::string(" ON CONFLICT DO NOTHING") : " ON CONFLICT (" + keyCols + ") DO UPDATE SET " + update) + ";";
    };
    // a group left without rows goes (its sums are nothing then)
    std::string emptied = "DELETE FROM " + qs + " WHERE twk_rows=0";
    for (std::size_t i = 0; i < s.groupCols.size(); ++i) emptied += " AND " + s.groupCols[i] + "=" + s.groupExpr(i, "OLD.");
    emptied += ";";
    sql = "DROP TRIGGER IF EXISTS " + quote(trig + "_ins") + ";DROP TRIGGER IF EXISTS " + quote(trig + "_del") +
          ";DROP TRIGGER IF EXISTS " + quote(trig + "_upd") + ";DROP TABLE IF EXISTS " + qs + ";CREATE TABLE " + qs + " (" + cols +
          (keyCols.empty() ? "" : ", PRIMARY KEY (" + keyCols + ")") + ")" + (keyCols.empty() ? "" : " WITHOUT ROWID") + ";" +
          "CREATE TRIGGER " + quote(trig + "_ins") + " AFTER INSERT ON " + qt + " BEGIN " + change("NEW.", "1") + " END;" +
          "CREATE TRIGGER " + quote(trig + "_del") + " AFTER DELETE ON " + qt + " BEGIN " + change("OLD.", "-1") + emptied + " END;" +
          "CREATE TRIGGER " + quote(trig + "_upd") + " AFTER UPDATE OF " + of + " ON " + qt + " WHEN " + changed + " BEGIN " +
          change("OLD.", "-1") + change("NEW.", "1") + emptied + " END;" + fill;
    const bool own = !en.inTransaction();
    if (int e = en.beginStep(own, "twk_sums", def_.name)) return e;
    const int e = en.exec(sql, def_.name);
    if (int end = en.endStep(own, "twk_sums", e == 0, def_.name); e || end) return e ? e : end;
    kept_ = true;
    return 0;
  }
  // The server: the summary only the company's own functions write (the clerks read it), its
  // trigger function running with the owner's rights.
  const ServerRoles roles = en.serverRoles();
  const std::string schema = quotedName(roles.schema);
  std::string cols;
  for (std::size_t i = 0; i < s.groupCols.size(); ++i)
    cols += s.groupCols[i] + " " + (s.nonZero[i] ? std::string("BIGINT NOT NULL") : en.columnType(*s.groupFields[i], false)) + ",";
  cols += "twk_rows BIGINT NOT NULL";
  for (const auto& c : s.sumCols) cols += "," + c + " BIGINT NOT NULL";
  const std::string fn = schema + "." + quote(trig) + "()", fold = schema + "." + quote(trig + "_fold") + "()";
  // The rows a statement inserted or deleted summed in one insert of a row a group: a statement
  // writing many rows (a posting's, sent ahead) adds a handful of rows to the summary, not one each.
  const std::string fnIns = schema + "." + quote(trig + "_ins") + "()", fnDel = schema + "." + quote(trig + "_del") + "()";
  auto summed = [&](const char* from, bool minus) {
    std::string q = "INSERT INTO " + qs + " (" + all + ") SELECT ";
    for (std::size_t i = 0; i < s.groupCols.size(); ++i) q += s.groupExpr(i, "") + ",";
    q += minus ? "-COUNT(*)" : "COUNT(*)";
    for (const FieldDef* f : s.sumFields) q += std::string(minus ? ",-" : ",") + "COALESCE(SUM(" + column(*f, 0) + "),0)";
    std::string g;
    for (std::size_t i = 0; i < s.groupCols.size(); ++i) g += (i ? "," : "") + s.groupExpr(i, "");
    return q + " FROM " + from + (g.empty() ? "" : " GROUP BY " + g) + " HAVING COUNT(*)>0";
  };
  auto statementFunction = [&](const std::string& name, const std::string& body) {
    return "CREATE OR REPLACE FUNCTION " + name + " RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = " +
           schema + ", pg_temp AS $twk$\nBEGIN\n  " + body + ";\n  RETURN NULL;\nEND\n$twk$;REVOKE ALL ON FUNCTION " + name +
           " FROM PUBLIC;";
  };
  const std::string ins = "INSERT INTO " + qs + " (" + all + ") VALUES ";
  std::string folded = "INSERT INTO " + qs + " (" + all + ") SELECT ";
  for (const auto& c : s.groupCols) folded += c + ",";
  folded += "SUM(twk_rows)";
  for (const auto& c : s.sumCols) folded += ",SUM(" + c + ")";
  std::string groupCols;
  for (const auto& c : s.groupCols) groupCols += (groupCols.empty() ? "" : ",") + c;
  folded += " FROM gone" + (groupCols.empty() ? "" : " GROUP BY " + groupCols) + " HAVING SUM(twk_rows)<>0";
  auto clerks = [&](const std::string& grant) {
    return "DO $twk$ BEGIN IF EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = " + literal(roles.clerks) + ") THEN " +
           grant + " END IF; END $twk$;";
  };
  sql = "DROP TRIGGER IF EXISTS twk_sums_ins ON " + qt + ";DROP TRIGGER IF EXISTS twk_sums_del ON " + qt +
        ";DROP TRIGGER IF EXISTS twk_sums_upd ON " + qt + ";DROP TABLE IF EXISTS " + qs + ";CREATE TABLE " + qs + " (" + cols + ");" +
        "REVOKE ALL ON TABLE " + qs + " FROM PUBLIC;" +
        clerks("REVOKE ALL ON TABLE " + schema + "." + qs + " FROM " + quotedName(roles.clerks) + "; GRANT SELECT ON TABLE " + schema +
               "." + qs + " TO " + quotedName(roles.clerks) + ";") +
        "CREATE OR REPLACE FUNCTION " + fn + " RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = " + schema +
        ", pg_temp AS $twk$\nBEGIN\n  IF TG_OP = 'INSERT' THEN\n    " + ins + s.values("NEW.", "1") +
        ";\n  ELSIF TG_OP = 'DELETE' THEN\n    " + ins + s.values("OLD.", "-1") + ";\n  ELSE\n    " + ins + s.values("OLD.", "-1") +
        "," + s.values("NEW.", "1") + ";\n  END IF;\n  RETURN NULL;\nEND\n$twk$;REVOKE ALL ON FUNCTION " + fn + " FROM PUBLIC;" +
        // the rows of each group folded into one, by one reader at a time (another finds it busy and
        // leaves it); writers only add rows, so none waits for it
        "CREATE OR REPLACE FUNCTION " + fold + " RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = " + schema +
        ", pg_temp AS $twk$\nBEGIN\n  IF NOT pg_try_advisory_xact_lock(hashtext(" + literal(roles.schema) + "), hashtext(" +
        literal(sums) + ")) THEN RETURN; END IF;\n  WITH gone AS (DELETE FROM " + qs + " RETURNING *) " + folded +
        ";\nEND\n$twk$;REVOKE ALL ON FUNCTION " + fold + " FROM PUBLIC;" +
        clerks("GRANT EXECUTE ON FUNCTION " + fold + " TO " + quotedName(roles.clerks) + ";") +
        statementFunction(fnIns, summed("twk_new", false)) + statementFunction(fnDel, summed("twk_old", true)) +
        "CREATE TRIGGER twk_sums_ins AFTER INSERT ON " + qt + " REFERENCING NEW TABLE AS twk_new FOR EACH STATEMENT EXECUTE FUNCTION " +
        fnIns + ";" +
        "CREATE TRIGGER twk_sums_del AFTER DELETE ON " + qt + " REFERENCING OLD TABLE AS twk_old FOR EACH STATEMENT EXECUTE FUNCTION " +
        fnDel + ";" +
        "CREATE TRIGGER twk_sums_upd AFTER UPDATE OF " + of + " ON " + qt + " FOR EACH ROW WHEN (" + changed +
        ") EXECUTE FUNCTION " + fn + ";" + fill;
  // one round trip under the company's lock, in one transaction: the triggers take the file's
  // table from the writers until the summary is filled
  if (int e = en.execMaking(sql, def_.name)) return e;
  kept_ = true;
  return 0;
}

Level AccessBase::KeptSums(const GroupSumRow& row) {
  clearError();
  const FileDef& d = def();
  KeptDef k;
  {
    std::lock_guard lock(keptMutex);
    auto it = keptDefs().find(d.name);
    if (it == keptDefs().end()) throw std::logic_error(d.name + ": no summary kept");
    k = it->second;
  }
  Table* t = table(true);
  if (!t) return Level::Notify;
  Engine& en = t->engine();
  const KeptShape s = shapeOf(d, k);
  std::string sql = "SELECT ", groups;
  if (t->keptSums()) {
    sql += "SUM(twk_rows)";
    for (const auto& c : s.sumCols) sql += ",SUM(" + c + ")";
    for (const auto& c : s.groupCols) {
      sql += "," + c;
      groups += (groups.empty() ? "" : ",") + c;
    }
    sql += ",COUNT(*) FROM " + Table::quote(keptSumsTable(t->name()));
  } else {   // not made yet (a clerk's login): the file's rows summed
    sql += "COUNT(*)";
    for (const FieldDef* f : s.sumFields) sql += ",COALESCE(SUM(" + Table::column(*f, 0) + "),0)";
    for (std::size_t i = 0; i < s.groupCols.size(); ++i) {
      sql += "," + s.groupExpr(i, "");
      groups += (groups.empty() ? "" : ",") + s.groupExpr(i, "");
    }
    sql += ",COUNT(*) FROM " + Table::quote(t->name());
  }
  if (!groups.empty()) sql += " GROUP BY " + groups;
  QueryPtr q = en.prepare(sql, buffer_.fileName());
  if (!q) return fail(true, "KeptSums");
  std::vector<int64_t> totals(s.sumCols.size());
  std::vector<std::string> values(s.groupCols.size());
  const int last = int(1 + s.sumCols.size() + s.groupCols.size());
  int64_t stored = 0, groupsRead = 0;
  int rc;
  while ((rc = q->step()) == kRow) {
    stored += q->getInt(last);
    const int64_t rows = q->isNull(0) ? 0 : q->getInt(0);
    if (rows == 0) continue;   // a group left without rows (or the one row of an empty file)
    ++groupsRead;
    for (std::size_t i = 0; i < totals.size(); ++i) totals[i] = q->isNull(int(i) + 1) ? 0 : q->getInt(int(i) + 1);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const int c = int(1 + totals.size() + i);
      values[i] = q->isNull(c) ? std::string() : std::string(q->getText(c));
    }
    row(values, rows, totals);
  }
  if (rc != kDone) return fail(true, "KeptSums");
  // A server's summary grows a row with every change: folded again once it holds many more rows
  // than groups, outside any transaction of the program's (its own, short).
  if (t->keptSums() && en.isServer() && !en.inTransaction() && stored > 2 * groupsRead + 64) {
    if (QueryPtr f = en.prepare("SELECT " + Table::quote("twk_sums_" + t->name() + "_fold") + "()", buffer_.fileName()))
      f->step();
    clearError();   // the figures read stand; folding is left for the next reader
  }
  return Level::Benign;
}

}  // namespace db
