// Inside a view: the SQL it builds over its files (joins, order, range, computed fields) and the
// batches it reads, kept in the view's private state.  Only view.cpp includes it.
#pragma once

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "db/store.h"

#if __has_include("rt/evaluate.h")
#include "rt/evaluate.h"
#define TWK_DB_HAS_EVALUATE 1
#endif


namespace db {

namespace view_detail {
struct SavedPosition {
  std::vector<SqlValue> values;
  std::vector<int64_t> ids;
};

inline std::string upperAscii(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}
}  // namespace view_detail

struct Expr::Node {
  enum Op { Field, Add, Sub, Floor } op = Field;
  std::string name;
  std::shared_ptr<const Node> a, b;
};

using view_detail::SavedPosition;
using view_detail::upperAscii;

struct View::Impl {
  std::set<std::string> told;  // the damaged values reported already
  struct Member {
    explicit Member(AccessBase* f) : file(f) {}
    AccessBase* file;
    Table* table = nullptr;
    int key = -1;
    std::vector<std::tuple<int, int, int>> links;   // (member, field, element) per key component
    std::vector<std::string> linkNames;
    JoinKind kind = JoinKind::Outer;
  };
  struct Comp {
    int member, field, element;
    bool desc, noCase;
    int computed = -1;   // index into computed (member and field unused)
  };
  // A computed field: its expression, and at Open its SQL and its scale (decimal places).
  struct Computed {
    std::string name;
    Expr expr;
    std::string sql;
    int places = 0;
  };
  struct Row {
    std::vector<void*> recs;
    std::vector<int64_t> ids, revs;
    std::vector<SqlValue> pos;
  };

  std::vector<Member> members;
  std::vector<Comp> order;
  std::vector<std::string> orderNames;
  std::vector<Computed> computed;
  bool drive = true;
  int driver = 0;     // the member whose key drives the read (0: the primary, the plain way)
  int orderKey = -1;
  int rangeKey = -1, rangeLeading = 0;
  std::function<bool()> test;
  std::string needle;   // contains()
#ifdef TWK_DB_HAS_EVALUATE
  rt::Bindings bindings;
  std::unique_ptr<rt::Expression> expr;
#endif
  bool open = false;

  std::map<int, QueryPtr> stmts;
  QueryPtr joinedStmt;                   // FetchJoined
  void* rangeRec = nullptr;
  std::vector<Row> rows;
  std::size_t count = 0, next = 0, limit = 16, minLimit = 16, batchRows = 16;
  bool backwards = false, exhausted = false, filled = false, atEnd = false;
  bool fromBuffers = false;
  bool fromRow = false;   // SetFromRecord: from the buffers' row itself (its values and identities)
  std::shared_ptr<SavedPosition> pos;   // the row last delivered
  uint64_t stamp = 0;

  ~Impl() { release(); }

  void release() {
    for (Row& r : rows) {
      for (std::size_t m = 0; m < r.recs.size(); ++m) members[m].file->def().ops.destroy(r.recs[m]);
    }
    rows.clear();
    if (rangeRec) members[0].file->def().ops.destroy(rangeRec);
    rangeRec = nullptr;
    stmts.clear();
    joinedStmt.reset();
  }

  int k() const { return int(order.size()); }
  int M() const { return int(members.size()); }

  // "PRE:Field", "Field" (the primary's), "PRE:Field_2" → (member, field, element).
  std::tuple<int, int, int> resolve(std::string_view name) const {
    int member = 0;
    auto colon = name.find(':');
    if (colon != std::string_view::npos) {
      std::string prefix = upperAscii(name.substr(0, colon));
      member = -1;
      for (std::size_t i = 0; i < members.size(); ++i)
        if (upperAscii(members[i].file->def().prefix) == prefix) member = int(i);
      if (member < 0) throw std::invalid_argument("view: no file with the prefix of " + std::string(name));
      name.remove_prefix(colon + 1);
    }
    const FileDef& d = members[member].file->def();
    for (std::size_t f = 0; f < d.fields.size(); ++f) {
      const FieldDef& fd = d.fields[f];
      if (fd.count == 1 && upperAscii(fd.name) == upperAscii(name)) return {member, int(f), 0};
      for (uint32_t e = 1; fd.count > 1 && e <= fd.count; ++e)
        if (upperAscii(fd.name + "_" + std::to_string(e)) == upperAscii(name)) return {member, int(f), int(e - 1)};
    }
    throw std::invalid_argument("view: no field " + std::string(name));
  }

  int computedIndex(std::string_view name) const {
    for (std::size_t i = 0; i < computed.size(); ++i)
      if (upperAscii(computed[i].name) == upperAscii(name)) return int(i);
    return -1;
  }

  // The SQL of a computed field's expression, every number at `places` decimal places; the names
  // are the dictionary's, resolved here.  Only integers and decimals stored as integers qualify.
  void scaleOf(const Expr::Node& n, int& places) const {
    if (n.op == Expr::Node::Field) {
      auto [m, f, e] = resolve(n.name);
      (void)e;
      const FieldDef& fd = members[m].file->def().fields[f];
      const bool integer = fd.kind != Kind::Real && fd.kind != Kind::String && fd.kind != Kind::Opaque;
      if (!integer || (fd.kind == Kind::Decimal && fd.size > 18))
        throw std::invalid_argument("view: " + n.name + " cannot be computed with");
      if (fd.kind == Kind::Decimal) places = std::max(places, fd.places);
      return;
    }
    if (n.a) scaleOf(*n.a, places);
    if (n.b) scaleOf(*n.b, places);
  }
  static int64_t tenTo(int n) {
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
  }
  std::string exprSql(const Expr::Node& n, int places) const {
    switch (n.op) {
      case Expr::Node::Field: {
        auto [m, f, e] = resolve(n.name);
        const FieldDef& fd = members[m].file->def().fields[f];
        std::string col = alias(m) + Table::column(fd, e);
        if (m > 0) col = "COALESCE(" + col + ",0)";   // an outer join's missing record counts 0
        const int scale = places - (fd.kind == Kind::Decimal ? fd.places : 0);
        return scale ? "(" + col + "*" + std::to_string(tenTo(scale)) + ")" : col;
      }
      case Expr::Node::Add: return "(" + exprSql(*n.a, places) + "+" + exprSql(*n.b, places) + ")";
      case Expr::Node::Sub: return "(" + exprSql(*n.a, places) + "-" + exprSql(*n.b, places) + ")";
      case Expr::Node::Floor: {
        const std::string x = exprSql(*n.a, places);
        return "(CASE WHEN " + x + ">0 THEN " + x + " ELSE 0 END)";
      }
    }
    return "0";
  }
  // Its value for the records in the buffers (a position taken from them).
  int64_t exprValue(const Expr::Node& n, int places) const {
    switch (n.op) {
      case Expr::Node::Field: {
        auto [m, f, e] = resolve(n.name);
        const FieldDef& fd = members[m].file->def().fields[f];
        const void* rec = members[m].file->buffer().record();
        int64_t v = fd.kind == Kind::Decimal ? int64_t(fd.getDec(static_cast<const char*>(rec) + fd.offset + e * fd.stride))
                                             : Table::getInt(fd, e, rec);
        return v * tenTo(places - (fd.kind == Kind::Decimal ? fd.places : 0));
      }
      case Expr::Node::Add: return exprValue(*n.a, places) + exprValue(*n.b, places);
      case Expr::Node::Sub: return exprValue(*n.a, places) - exprValue(*n.b, places);
      case Expr::Node::Floor: return std::max<int64_t>(0, exprValue(*n.a, places));
    }
    return 0;
  }

  std::string alias(int m) const { return "t" + std::to_string(m) + "."; }
  // A case-blind component orders by the folded key (the field's folded column when a case-blind key
  // has one), exactly as the case-blind keys and the runtime's queues order.
  std::string compExpr(const Comp& c) const {
    if (c.computed >= 0) return computed[size_t(c.computed)].sql;
    const FieldDef& f = members[c.member].file->def().fields[c.field];
    if (c.noCase && f.kind == Kind::String) return members[c.member].table->foldExpr(c.field, c.element, alias(c.member));
    return alias(c.member) + Table::column(f, c.element);
  }
  std::string idExpr(int m) const { return m == 0 ? "t0.twk_id" : "COALESCE(" + alias(m) + "twk_id,0)"; }

  // How member m (from 1) joins the members before it.
  std::string onCondition(int m) const {
    const Member& j = members[m];
    const FileDef& d = j.file->def();
    const KeyDef& jk = d.keys[j.key];
    std::string s;
    for (std::size_t i = 0; i < j.links.size(); ++i) {
      auto [lm, lf, le] = j.links[i];
      bool folded = jk.noCase() && d.fields[jk.parts[i].field].kind == Kind::String;
      s += (i ? " AND " : "") + j.table->keyColumn(j.key, int(i), alias(m)) + "=" +
           (folded ? members[lm].table->foldExpr(lf, le, alias(lm))
                   : alias(lm) + Table::column(members[lm].file->def().fields[lf], le));
    }
    std::string opt = j.table->optionalCondition(j.key, alias(m));
    if (!opt.empty()) s += " AND " + opt;
    return s;
  }
  std::string tableRef(int m) const {
    return "\"" + members[m].file->def().table + "\" " + alias(m).substr(0, alias(m).size() - 1);
  }

  // drive: the member that leads the read (0 the primary).  A driving joined file comes first and
  // the primary joins it; SQLite takes the order of a CROSS JOIN as written, the server's planner
  // finds it from the order and the limit.
  std::string fromClause(int drive = 0) const {
    std::string s = " FROM " + tableRef(drive);
    if (drive) s += std::string(members[0].table->engine().isServer() ? " JOIN " : " CROSS JOIN ") + tableRef(0) + " ON " + onCondition(drive);
    for (int m = 1; m < M(); ++m) {
      if (m == drive) continue;
      s += std::string(members[m].kind == JoinKind::Inner ? " JOIN " : " LEFT JOIN ") + tableRef(m) + " ON " + onCondition(m);
    }
    return s;
  }

  // The member whose key can drive an order: the first component is a field of an inner-joined
  // file linked to the primary alone, and one of that file's keys (every row in it) begins with it.
  int drivingMember() const {
    if (!drive || order.empty() || order[0].computed >= 0 || order[0].member == 0) return 0;
    const Comp& c = order[0];
    const Member& j = members[c.member];
    if (j.kind != JoinKind::Inner) return 0;
    for (auto [lm, lf, le] : j.links)
      if (lm != 0) return 0;
    const FileDef& d = j.file->def();
    const bool text = d.fields[c.field].kind == Kind::String;
    for (const KeyDef& key : d.keys) {
      const KeyPart& p = key.parts.front();
      if (key.optional() || p.field != c.field || p.element != c.element || p.descending) continue;
      if (text && key.noCase() != c.noCase) continue;
      return c.member;
    }
    return 0;
  }

  std::string rangeCondition() const {
    std::string s;
    int base = k() + M();
    for (int i = 0; i < rangeLeading; ++i)
      s += (i ? " AND " : "") + members[0].table->keyColumn(rangeKey, i, "t0.") + "=?" + std::to_string(base + i + 1);
    std::string opt = orderKey >= 0 ? members[0].table->optionalCondition(orderKey, "t0.") : std::string();
    if (!opt.empty()) s += (s.empty() ? "" : " AND ") + opt;
    return s;
  }

  // The runs of positionLevel past a position (one when reading from the start).
  int levels(From from) const {
    if (from == From::Start) return 1;
    return std::max(1, k() + (from == From::AtKey ? 0 : M()));
  }

  Query* stmt(bool back, From from, int level) {
    int id = int(back) * 8 + int(from) + (needle.empty() ? 0 : 16) + level * 32;
    auto& slot = stmts[id];
    if (slot) {
      slot->reset();
      return slot.get();
    }
    // Two steps: the rows' places (their order values and identities) are found and sorted first,
    // then only the rows of the batch are read whole, so that an order the engine sorts carries
    // no more than the values it sorts by.
    std::string find = "SELECT ";
    for (int i = 0; i < k(); ++i) find += compExpr(order[size_t(i)]) + " AS twk_o" + std::to_string(i) + ",";
    for (int m = 0; m < M(); ++m) find += idExpr(m) + " AS twk_i" + std::to_string(m) + (m + 1 < M() ? "," : "");
    find += fromClause(driver);
    std::vector<std::string> terms;
    std::string r = rangeCondition();
    if (!r.empty()) terms.push_back(r);
    if (from != From::Start) {
      std::vector<OrderComp> comps;
      for (int i = 0; i < k(); ++i) comps.push_back({compExpr(order[i]), order[i].desc != back, i + 1});
      if (from != From::AtKey)
        for (int m = 0; m < M(); ++m) comps.push_back({idExpr(m), back, k() + m + 1});
      if (!comps.empty()) terms.push_back(positionLevel(comps, from == From::After, std::size_t(level)));
    }
    if (!needle.empty()) terms.push_back(members[0].table->searchCondition("t0.", needleParam()));
    for (std::size_t i = 0; i < terms.size(); ++i) find += (i ? " AND " : " WHERE ") + terms[i];
    std::string sorted, sortedOut;   // the order inside, and the same order over the places found
    for (int i = 0; i < k(); ++i) {
      const char* dir = (order[size_t(i)].desc != back) ? " DESC," : ",";
      sorted += compExpr(order[size_t(i)]) + dir;
      sortedOut += "twk_k.twk_o" + std::to_string(i) + dir;
    }
    for (int m = 0; m < M(); ++m) {
      const std::string dir = std::string(back ? " DESC" : "") + (m + 1 < M() ? "," : "");
      sorted += idExpr(m) + dir;
      sortedOut += "twk_k.twk_i" + std::to_string(m) + dir;
    }
    find += " ORDER BY " + sorted + " LIMIT ?" + std::to_string(k() + M() + rangeLeading + 1);
    if (M() == 1 && members[0].table->engine().isServer()) {
      // One file on a server: its rows read whole in one step (the server sorts the batch's rows
      // by their values on its own, a top-N of the batch's size, and reads each row once); the
      // columns as the two steps give them.
      const std::size_t fromAt = find.find(" AS twk_i0");
      std::string direct = find.substr(0, fromAt - idExpr(0).size());
      direct += members[0].table->columnList(alias(0)) + find.substr(fromAt + std::string(" AS twk_i0").size());
      slot = members[0].table->engine().prepare(direct, members[0].file->name());
      return slot.get();
    }
    std::string sql = "SELECT ";
    for (int i = 0; i < k(); ++i) sql += "twk_k.twk_o" + std::to_string(i) + ",";
    for (int m = 0; m < M(); ++m)
      sql += members[m].table->columnList(alias(m)) + (m + 1 < M() ? "," : "");   // twk_id, twk_rev, fields
    sql += " FROM (" + find + ") twk_k JOIN " + tableRef(0) + " ON t0.twk_id=twk_k.twk_i0";
    for (int m = 1; m < M(); ++m) sql += " LEFT JOIN " + tableRef(m) + " ON " + alias(m) + "twk_id=twk_k.twk_i" + std::to_string(m);
    sql += " ORDER BY " + sortedOut;
    slot = members[0].table->engine().prepare(sql, members[0].file->name());
    return slot.get();
  }

  uint64_t writes() const {
    uint64_t w = 0;
    for (const Member& m : members) w += m.table->writes;
    return w;
  }

  int needleParam() const { return k() + M() + rangeLeading + 2; }

  void bindRange(Query& s) {
    const KeyDef* key = rangeKey >= 0 ? &members[0].file->def().keys[rangeKey] : nullptr;
    for (int i = 0; i < rangeLeading; ++i) {
      const KeyPart& p = key->parts[i];
      Table::bindField(s, k() + M() + i + 1, members[0].file->def().fields[p.field], p.element, rangeRec);
    }
  }

  int fill(bool back, From from) {
    const std::size_t want = std::max(limit, minLimit);
    count = next = 0;
    int rc = kDone;
    std::size_t stepped = 0;
    std::shared_ptr<SavedPosition> damaged;   // the last damaged row: the next batch starts after it
    // The runs past the position, deepest first, until the batch is full.
    for (int level = levels(from) - 1; level >= 0 && stepped < want; --level) {
      Query* s = stmt(back, from, level);
      if (!s) return errorCode();
      bindRange(*s);
      if (from == From::AtKey || (fromRow && !pos)) {
        for (int i = 0; i < k(); ++i) {
          const Comp& c = order[i];
          if (c.computed >= 0) {
            const Computed& x = computed[size_t(c.computed)];
            s->bindInt(i + 1, exprValue(*x.expr.node, x.places));
            continue;
          }
          Table::bindFieldFolded(*s, i + 1, members[c.member].file->def().fields[c.field], c.element,
                                 members[c.member].file->buffer().record(), c.noCase);
        }
        if (from != From::AtKey)
          for (int m = 0; m < M(); ++m) s->bindInt(k() + m + 1, members[m].file->buffer().rowId());
      } else if (from != From::Start && pos) {
        for (int i = 0; i < k(); ++i) s->bindValue(i + 1, pos->values[i]);
        for (int m = 0; m < M(); ++m) s->bindInt(k() + m + 1, pos->ids[m]);
      }
      s->bindInt(k() + M() + rangeLeading + 1, int64_t(want - stepped));
      if (!needle.empty()) s->bindText(needleParam(), needle);
      while ((rc = s->step()) == kRow) {
        ++stepped;
        if (rows.size() <= count) {
          Row r;
          for (const Member& m : members) r.recs.push_back(m.file->def().ops.create());
          r.ids.resize(members.size());
          r.revs.resize(members.size());
          rows.push_back(std::move(r));
        }
        Row& r = rows[count];
        r.pos.clear();
        for (int i = 0; i < k(); ++i) r.pos.push_back(s->getValue(i));
        if (readMembers(*s, k(), 0, r)) {
          // A damaged row is reported and passed over; the view goes on after it.  Each damaged
          // value is told once by the view, however often paging and refills read the row again.
          if (told.insert(errorFile() + "\n" + driverErrorText()).second) reportError("View");
          clearError();
          damaged = std::make_shared<SavedPosition>();
          damaged->values.swap(r.pos);
          damaged->ids = r.ids;
          continue;
        }
        ++count;
      }
      s->reset();
      if (rc != kDone) break;
    }
    if (damaged) pos = std::move(damaged);
    if (rc != kDone) {
      count = 0;
      return rc;
    }
    exhausted = stepped < want;
    filled = true;
    backwards = back;
    stamp = writes();
    if (limit < 1024) limit *= 4;
    return 0;
  }

  // The members' records from `first` on, their columns from `col` on; true when one is damaged.
  bool readMembers(Query& s, int col, int first, Row& r) {
    bool damaged = false;
    for (int m = first; m < M(); ++m) {
      const Table& t = *members[m].table;
      if (s.isNull(col)) {
        members[m].file->def().ops.clear(r.recs[m]);
        r.ids[m] = r.revs[m] = 0;
      } else if (t.readRow(s, col, r.recs[m], r.ids[m], r.revs[m])) {
        damaged = true;
      }
      col += t.columnCount();
    }
    return damaged;
  }

  void toBuffers(const Row& r, int first) {
    for (int m = first; m < M(); ++m) {
      BufferBase& b = members[m].file->buffer();
      members[m].file->def().ops.copy(b.record(), r.recs[m]);
      if (r.ids[m]) b.setRow(r.ids[m], r.revs[m]);
      else b.forgetRow();
    }
  }

  // The next row in the given direction into the buffers, filter aside; a file error number or 0.
  int step(bool back) {
    bool fresh = filled && back == backwards && writes() == stamp;
    if (!fresh || next >= count) {
      if (fresh && exhausted) {
        atEnd = true;
        return RecordNotAvailable;
      }
      From from;
      if (!pos) from = !fromBuffers ? From::Start : fromRow ? From::AtOrAfter : From::AtKey;
      else if (filled && back != backwards && atEnd) from = From::AtOrAfter;
      else from = From::After;
      if (filled && back != backwards) limit = 16;
      if (int e = fill(back, from)) return e;
      while (count == 0 && !exhausted)   // a whole batch of damaged rows: go on after them
        if (int e = fill(back, From::After)) return e;
      if (count == 0) {
        atEnd = true;
        return RecordNotAvailable;
      }
    }
    Row& r = rows[next++];
    auto p = std::make_shared<SavedPosition>();
    p->values.swap(r.pos);
    p->ids = r.ids;
    pos = std::move(p);
    toBuffers(r, 0);
    atEnd = false;
    return 0;
  }

  bool passes() {
    if (test && !test()) return false;
#ifdef TWK_DB_HAS_EVALUATE
    if (expr && !expr->test()) return false;
#endif
    return true;
  }

  void restart(bool fromBuf, bool row = false) {
    fromRow = row;
    filled = exhausted = atEnd = false;
    count = next = 0;
    limit = 16;
    pos.reset();
    fromBuffers = fromBuf;
    if (rangeKey >= 0) {
      const RecordOps& ops = members[0].file->def().ops;
      if (!rangeRec) rangeRec = ops.create();
      ops.copy(rangeRec, members[0].file->buffer().record());
    }
  }
};

View::View(AccessBase& primary) : impl_(std::make_unique<Impl>()) { impl_->members.emplace_back(&primary); }
View::~View() = default;

}  // namespace db
