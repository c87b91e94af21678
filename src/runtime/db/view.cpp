// Views: one SQL query over the primary file and its joined files, read in batches in the view's
// order, each batch starting after the last row read.
#include "db/view.h"
#include "db/view_p.h"

namespace db {

Expr Expr::field(std::string name) {
  auto n = std::make_shared<Node>();
  n->name = std::move(name);
  return Expr{n};
}
Expr Expr::atLeastZero(Expr e) {
  auto n = std::make_shared<Node>();
  n->op = Node::Floor;
  n->a = e.node;
  return Expr{n};
}
Expr operator+(Expr a, Expr b) {
  auto n = std::make_shared<Expr::Node>();
  n->op = Expr::Node::Add;
  n->a = a.node;
  n->b = b.node;
  return Expr{n};
}
Expr operator-(Expr a, Expr b) {
  auto n = std::make_shared<Expr::Node>();
  n->op = Expr::Node::Sub;
  n->a = a.node;
  n->b = b.node;
  return Expr{n};
}


View& View::join(AccessBase& file, Key key, std::vector<std::string> links, JoinKind kind) {
  Impl::Member m(&file);
  m.key = file.keyIndex(key);
  if (links.empty() || links.size() > file.def().keys[m.key].parts.size())
    throw std::invalid_argument("view: join of " + file.name() + " needs 1 to key-length link fields");
  m.linkNames = std::move(links);
  m.kind = kind;
  impl_->members.push_back(std::move(m));
  return *this;
}

View& View::order(Key key) {
  impl_->orderKey = impl_->members[0].file->keyIndex(key);
  impl_->orderNames.clear();
  return *this;
}

View& View::orderBy(std::vector<std::string> fields) {
  impl_->orderKey = -1;
  impl_->orderNames = std::move(fields);
  return *this;
}

View& View::compute(std::string name, Expr expr) {
  if (!expr.node) throw std::invalid_argument("view: an empty computed field");
  Impl::Computed c;
  c.name = std::move(name);
  c.expr = std::move(expr);
  for (Impl::Computed& x : impl_->computed)
    if (upperAscii(x.name) == upperAscii(c.name)) {
      x = std::move(c);
      return *this;
    }
  impl_->computed.push_back(std::move(c));
  return *this;
}

View& View::batch(std::size_t rows) {
  impl_->batchRows = impl_->minLimit = std::clamp<std::size_t>(rows, 1, 1024);
  return *this;
}

View& View::driveByJoin(bool on) {
  impl_->drive = on;
  return *this;
}

View& View::range(Key key, int leading) {
  impl_->rangeKey = impl_->members[0].file->keyIndex(key);
  if (leading < 0 || leading > int(impl_->members[0].file->def().keys[impl_->rangeKey].parts.size()))
    throw std::invalid_argument("view: range wider than the key");
  impl_->rangeLeading = leading;
  return *this;
}

View& View::filter(std::function<bool()> test) {
  impl_->test = std::move(test);
  return *this;
}

View& View::filter(std::string_view expression) {
#ifdef TWK_DB_HAS_EVALUATE
  auto& im = *impl_;
  im.bindings.clear();
  for (auto& m : im.members) {
    const FileDef& d = m.file->def();
    BufferBase* buf = &m.file->buffer();
    for (const FieldDef& f : d.fields) {
      for (uint32_t e = 0; e < f.count; ++e) {
        std::string name = d.prefix + ":" + (f.count == 1 ? f.name : f.name + "_" + std::to_string(e + 1));
        const FieldDef* fp = &f;
        // Texts are read in place and integers as they are, so that a row costs no copy.
        if (f.kind == Kind::String) {
          im.bindings.bindText(name, [buf, fp, e]() {
            return fp->getText(static_cast<const char*>(buf->record()) + fp->offset + e * fp->stride);
          });
          continue;
        }
        if (f.kind != Kind::Real && f.kind != Kind::Decimal && f.kind != Kind::Opaque) {
          im.bindings.bindInteger(name, [buf, fp, e]() { return static_cast<long long>(Table::getInt(*fp, int(e), buf->record())); });
          continue;
        }
        im.bindings.bind(name, [buf, fp, e]() -> rt::Value {
          const char* p = static_cast<const char*>(buf->record()) + fp->offset + e * fp->stride;
          switch (fp->kind) {
            case Kind::Real: return rt::Value(*reinterpret_cast<const double*>(p));
            case Kind::Decimal: return rt::Value(rt::Decimal::fromScaled(fp->getDec(p), fp->places));
            case Kind::String: return rt::Value(std::string(fp->getText(p)));
            case Kind::Opaque: return rt::Value(std::string(p, fp->size));
            default: return rt::Value(static_cast<long long>(Table::getInt(*fp, int(e), buf->record())));
          }
        });
      }
    }
  }
  std::string text(expression);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) im.expr.reset();
  else im.expr = std::make_unique<rt::Expression>(rt::Expression::parse(text, im.bindings));
#else
  if (!expression.empty()) throw std::logic_error("view filters from text need the runtime's evaluator");
#endif
  return *this;
}

View& View::contains(std::string text) {
  auto& im = *impl_;
  if (!text.empty() && !dictionary().get(im.members[0].file->def().table).searchText)
    throw std::logic_error("view: " + im.members[0].file->name() + " keeps no search text");
  im.needle = std::move(text);
  return *this;
}

View& View::clearFilter() {
  impl_->test = nullptr;
#ifdef TWK_DB_HAS_EVALUATE
  impl_->expr.reset();
#endif
  return *this;
}

Level View::Open() {
  clearError();
  auto& im = *impl_;
  im.release();
  for (auto& m : im.members) {
    m.table = m.file->table(true);
    if (!m.table) return Level::Notify;
  }
  for (std::size_t j = 1; j < im.members.size(); ++j) {
    auto& m = im.members[j];
    m.links.clear();
    for (const std::string& n : m.linkNames) {
      auto link = im.resolve(n);
      if (std::get<0>(link) >= int(j)) throw std::invalid_argument("view: link " + n + " names a later file");
      m.links.push_back(link);
    }
  }
  im.order.clear();
  if (im.orderKey >= 0) {
    const KeyDef& key = im.members[0].file->def().keys[im.orderKey];
    for (const KeyPart& p : key.parts) im.order.push_back({0, p.field, p.element, p.descending, key.noCase()});
  } else {
    for (std::string n : im.orderNames) {
      bool desc = !n.empty() && n[0] == '-';
      if (!n.empty() && (n[0] == '-' || n[0] == '+')) n.erase(0, 1);
      bool noCase = false;
      if (upperAscii(n).rfind("UPPER(", 0) == 0 && n.back() == ')') {
        n = n.substr(6, n.size() - 7);
        noCase = true;
      }
      if (int x = im.computedIndex(n); x >= 0) {
        im.order.push_back({0, 0, 0, desc, false, x});
        continue;
      }
      auto [m, f, e] = im.resolve(n);
      im.order.push_back({m, f, e, desc, noCase});
    }
  }
  for (Impl::Computed& c : im.computed) {
    c.places = 0;
    im.scaleOf(*c.expr.node, c.places);
    c.sql = im.exprSql(*c.expr.node, c.places);
  }
  im.driver = im.drivingMember();
  im.open = true;
  im.restart(false);
  return Level::Benign;
}

void View::Close() {
  impl_->release();
  impl_->open = false;
}

Level View::Set() {
  if (!impl_->open && Open() != Level::Benign) return Level::Notify;
  impl_->restart(false);
  return Level::Benign;
}

Level View::SetFrom() {
  if (!impl_->open && Open() != Level::Benign) return Level::Notify;
  impl_->restart(true);
  return Level::Benign;
}

Level View::SetFromRecord() {
  if (!impl_->open && Open() != Level::Benign) return Level::Notify;
  impl_->restart(true, true);
  return Level::Benign;
}

static Level readView(View::Impl& im, bool back) {
  clearError();
  if (!im.open) {
    setError(FileNotOpen, im.members[0].file->name());
    return Level::Notify;
  }
  for (;;) {
    int e = im.step(back);
    if (e == RecordNotAvailable) {
      setError(e, im.members[0].file->name());
      return Level::Notify;
    }
    if (e) {
      reportError("View");
      return Level::Notify;
    }
    // A filter that fails on a row (a type error, a division by zero in a user's filter) ends the
    // reading with an error, never with an exception through the caller.
    try {
      if (im.passes()) return Level::Benign;
    } catch (const std::exception& ex) {
      setDriverError(DriverError, im.members[0].file->name(), 0, std::string("The filter failed: ") + ex.what());
      reportError("View");
      return Level::Notify;
    }
  }
}

Level View::Next() { return readView(*impl_, false); }
Level View::Previous() { return readView(*impl_, true); }

std::size_t View::Page(std::size_t n, bool backwards, const std::function<void()>& row) {
  impl_->minLimit = std::max<std::size_t>(impl_->batchRows, std::min<std::size_t>(n, 1024));
  std::size_t got = 0;
  while (got < n && readView(*impl_, backwards) == Level::Benign) {
    if (row) row();
    ++got;
  }
  impl_->minLimit = impl_->batchRows;
  return got;
}

ViewPosition View::position() const { return ViewPosition{impl_->pos}; }

void View::setPosition(const ViewPosition& p) {
  auto& im = *impl_;
  im.filled = im.exhausted = im.atEnd = false;
  im.count = im.next = 0;
  im.limit = 16;
  im.fromBuffers = im.fromRow = false;
  im.pos = std::const_pointer_cast<SavedPosition>(std::static_pointer_cast<const SavedPosition>(p.state));
}

long View::Records() {
  auto& im = *impl_;
  if (!im.open && Open() != Level::Benign) return -1;
  if (im.rangeKey >= 0) im.restart(false);
  std::string sql = "SELECT COUNT(*)" + im.fromClause();
  std::string r = im.rangeCondition();
  if (!r.empty()) sql += " WHERE " + r;
  QueryPtr s = im.members[0].table->engine().prepare(sql, im.members[0].file->name());
  if (!s) return -1;
  im.bindRange(*s);
  if (s->step() != kRow) return -1;
  return long(s->getInt(0));
}

Level View::FetchJoined() {
  auto& im = *impl_;
  clearError();
  if (im.M() < 2) return Level::Benign;
  if (!im.open && Open() != Level::Benign) return Level::Notify;
  if (!im.joinedStmt) {
    std::string sql = "SELECT ";
    for (int m = 1; m < im.M(); ++m) sql += im.members[m].table->columnList(im.alias(m)) + (m + 1 < im.M() ? "," : "");
    sql += im.fromClause() + " WHERE t0.twk_id=?1 ORDER BY ";
    for (const Impl::Comp& c : im.order) sql += im.compExpr(c) + (c.desc ? " DESC," : ",");
    for (int m = 1; m < im.M(); ++m) sql += im.idExpr(m) + (m + 1 < im.M() ? "," : "");
    sql += " LIMIT 1";
    im.joinedStmt = im.members[0].table->engine().prepare(sql, im.members[0].file->name());
    if (!im.joinedStmt) {
      reportError("View");
      return Level::Notify;
    }
  } else {
    im.joinedStmt->reset();
  }
  Query& s = *im.joinedStmt;
  s.bindInt(1, im.members[0].file->buffer().rowId());
  Impl::Row r;
  r.ids.resize(im.members.size());
  r.revs.resize(im.members.size());
  r.recs.push_back(nullptr);
  for (int m = 1; m < im.M(); ++m) r.recs.push_back(im.members[m].file->def().ops.create());
  const int rc = s.step();
  bool damaged = false;
  if (rc == kRow) {
    damaged = im.readMembers(s, 0, 1, r);
  } else {
    for (int m = 1; m < im.M(); ++m) im.members[m].file->def().ops.clear(r.recs[m]);
  }
  s.reset();
  im.toBuffers(r, 1);
  if (damaged)   // never written back over the stored value
    for (int m = 1; m < im.M(); ++m) im.members[m].file->buffer().forgetRow();
  for (int m = 1; m < im.M(); ++m) im.members[m].file->def().ops.destroy(r.recs[m]);
  if (rc == kRow && !damaged) return Level::Benign;
  if (rc == kDone) {
    setError(RecordNotAvailable, im.members[0].file->name());
  } else {
    reportError("View");
  }
  return Level::Notify;
}

}  // namespace db
