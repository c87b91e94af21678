// Copying a whole company from one database to another (a company file to a server and back):
// every declared file row by row with its identity and change counter, the auto-number state, in
// one transaction on the target, then the row counts and the totals of every amount compared.
#include "db/copy.h"

#include <algorithm>
#include <cstdlib>

#include "db/store.h"

namespace db {

namespace {

struct Columns {
  std::string list;      // every stored column: twk_id, twk_rev, fields, folded keys
  std::string checks;    // COUNT(*) and the sum of every amount column
  int count = 0;
};

Columns columnsOf(Table& t) {
  Columns c;
  c.list = t.columnList() + t.foldColumnList();
  c.count = t.columnCount() + t.foldCount();
  c.checks = "COUNT(*), SUM(twk_rev)";
  for (const FieldDef& f : t.def().fields)
    if (f.kind == Kind::Decimal && f.size <= 18)
      for (uint32_t e = 0; e < f.count; ++e) c.checks += ", SUM(" + Table::column(f, int(e)) + ")";
  return c;
}

// The counts and totals of a table, as text (both engines give whole numbers).
std::string totals(Table& t, const Columns& c) {
  QueryPtr q = t.engine().prepare("SELECT " + c.checks + " FROM " + Table::quote(t.name()), t.def().name);
  if (!q || q->step() != kRow) return "?";
  std::string out;
  for (std::size_t i = 0, n = std::count(c.checks.begin(), c.checks.end(), ',') + 1; i < n; ++i)
    out += std::string(q->isNull(int(i)) ? "0" : std::string(q->getText(int(i)))) + ";";
  return out;
}

int fail(const std::string& text, std::string_view file = {}) {
  setDriverError(DriverError, file, 0, text);
  return DriverError;
}

}  // namespace

int copyCompany(Database& from, Database& to, const CopyProgress& progress) {
  clearError();
  if (!from.isOpen() || !to.isOpen()) {
    setError(FileNotOpen);
    return FileNotOpen;
  }
  if (from.CreateAll() != Level::Benign || to.CreateAll() != Level::Benign) return errorCode();
  std::vector<const FileDef*> files = dictionary().files();
  long total = 0;
  for (const FileDef* d : files) {
    Table* src = from.table(*d);
    Table* dst = to.table(*d);
    if (!src || !dst) return errorCode();
    QueryPtr n = src->engine().prepare("SELECT COUNT(*) FROM " + Table::quote(d->table), d->name);
    QueryPtr m = dst->engine().prepare("SELECT COUNT(*) FROM " + Table::quote(d->table), d->name);
    if (!n || !m || n->step() != kRow || m->step() != kRow) return errorCode() ? errorCode() : DriverError;
    if (m->getInt(0) != 0)
      return fail("The target already holds records of " + d->name + "; a copy never writes over a company.", d->name);
    total += long(n->getInt(0));
  }

  Engine& out = *to.impl().engine;
  if (int e = out.begin(30, true, to.path())) return e;
  auto abandon = [&](int e) {
    std::string f = errorFile(), dc = driverErrorCode(), dt = driverErrorText();
    out.rollback();
    for (auto& t : to.impl().tables) ++t.second->writes;
    if (!dc.empty()) setDriverError(e, f, std::atoi(dc.c_str()), dt);
    else setError(e, f);
    return e;
  };
  long done = 0;
  for (const FileDef* d : files) {
    Table* src = from.table(*d);
    if (!to.table(*d)) return abandon(errorCode());  // the file is made on the other side first
    Columns c = columnsOf(*src);
    QueryPtr read = src->engine().prepare("SELECT " + c.list + " FROM " + Table::quote(d->table) + " ORDER BY twk_id",
                                          d->name);
    std::string params;
    for (int i = 1; i <= c.count; ++i) params += (i > 1 ? ",?" : "?") + std::to_string(i);
    QueryPtr write = out.prepare("INSERT INTO " + Table::quote(d->table) + " (" + c.list + ") VALUES (" + params + ")",
                                 d->name);
    if (!read || !write) return abandon(errorCode());
    int rc;
    int64_t lastId = 0;
    while ((rc = read->step()) == kRow) {
      write->reset();
      for (int i = 0; i < c.count; ++i) write->bindValue(i + 1, read->getValue(i));
      lastId = read->getInt(0);
      if (int e = write->step(); e != kDone) return abandon(e);
      if (++done % 1000 == 0 && progress) progress(d->name, done, total);
    }
    if (rc != kDone) return abandon(rc);
    // A server's numbering of row identities goes on after the highest copied one.
    if (out.isServer() && lastId > 0 &&
        out.exec("SELECT setval(pg_get_serial_sequence('" + Table::quote(d->table) + "', 'twk_id'), " +
                     "(SELECT MAX(twk_id) FROM " + Table::quote(d->table) + "))",
                 d->name))
      return abandon(errorCode());
    if (progress) progress(d->name, done, total);
  }
  // The auto-numbers handed out.
  {
    QueryPtr read = from.impl().engine->prepare("SELECT file, scope, last FROM twk_autonum", "twk_autonum");
    QueryPtr write = out.prepare(out.upsertLast(), "twk_autonum");
    if (!read || !write) return abandon(errorCode());
    int rc;
    while ((rc = read->step()) == kRow) {
      write->reset();
      write->bindText(1, read->getText(0));
      std::string_view scope = read->getBlob(1);
      write->bindBlob(2, scope.data(), scope.size());
      write->bindInt(3, read->getInt(2));
      if (int e = write->step(); e != kDone) return abandon(e);
    }
    if (rc != kDone) return abandon(rc);
  }
  // Nothing is kept unless every file has as many rows and the same totals as its source.
  for (const FileDef* d : files) {
    Table* src = from.table(*d);
    Table* dst = to.table(*d);
    Columns c = columnsOf(*src);
    std::string a = totals(*src, c), b = totals(*dst, c);
    if (a != b) return abandon(fail("The copy of " + d->name + " does not match its source (" + a + " / " + b + ")", d->name));
  }
  if (int e = out.commit(to.path())) return abandon(e);
  for (auto& t : to.impl().tables) ++t.second->writes;
  clearError();
  return 0;
}

}  // namespace db
