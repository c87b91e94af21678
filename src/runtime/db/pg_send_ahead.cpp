// The PostgreSQL engine's writes sent ahead: libpq's pipeline carries a unit's writes without
// waiting for each answer, the rows of a table's consecutive writes gathered into one statement of
// arrays; the answers come with the next read in one round trip, and the first write that failed
// fails the unit, naming its row.
#include "db/pg_engine_p.h"

namespace db::pg {

namespace {

void put32(std::string& b, uint32_t v) {
  const char c[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  b.append(c, 4);
}
void put64(std::string& b, uint64_t v) {
  put32(b, uint32_t(v >> 32));
  put32(b, uint32_t(v));
}
const char* sqlType(char t) { return t == 'i' ? "int8" : t == 'r' ? "float8" : t == 'b' ? "bytea" : "text"; }
Oid typeOid(char t) { return t == 'i' ? 20 : t == 'r' ? 701 : t == 'b' ? 17 : 25; }

}  // namespace

void PgQuery::gather(RowsWrite shape) {
  g_ = std::make_unique<Gathered>();
  g_->shape = std::move(shape);
}

// The row bound is added to the rows gathered: -1 when it cannot be (written by itself), else 0 or
// the error number (set).
int PgQuery::gatherRow(int notOne, std::string_view file, const std::string& what) {
  Gathered& g = *g_;
  const RowsWrite& w = g.shape;
  const std::size_t n = kinds_.size();
  if (g.broken || w.types.size() != n || std::memcmp(w.types.data(), kinds_.data(), n) != 0) return -1;
  const int64_t id = ints_[w.kind == RowsWrite::Insert ? n - 1 : n - 2];
  if (!g.stmt || g.stmt->epoch_ != e_.epoch_) {
    if (!g.rows.empty()) return -1;
    // INSERT ... SELECT, UPDATE ... FROM, DELETE ... USING the parameters' arrays as rows; each
    // answers the identities of the rows it wrote
    const std::string t = quotedName(w.table);
    std::string from = "ROWS FROM (", as = " AS v(";
    for (std::size_t i = 0; i < n; ++i) {
      from += std::string(i ? "," : "") + "unnest(?" + std::to_string(i + 1) + "::" + sqlType(w.types[i]) + "[])";
      as += std::string(i ? "," : "") + "p" + std::to_string(i + 1);
    }
    from += ")";
    as += ")";
    // The table's row type and its columns, to write whole rows of it when they are the statement's
    // columns in the table's order (twk_id, twk_rev, then the columns bound), by name and by type.
    // Found when the statement is prepared: a table made again (Table::open) has a row type of its
    // own, and the store prepares its writes again then.
    g.rowType = 0;
    g.order.clear();
    if (w.kind != RowsWrite::Delete) {
      std::unique_ptr<Query> q = e_.prepare(
          "SELECT c.reltype, a.atttypid, '\"' || replace(a.attname, '\"', '\"\"') || '\"' FROM pg_catalog.pg_class c "
          "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
          "WHERE c.oid = to_regclass(?1) ORDER BY a.attnum",
          file_);
      if (!q) {
        g.broken = true;
        return e_.aheadCode_ ? e_.aheadError() : errorCode() ? errorCode() : DriverError;
      }
      q->bindText(1, t);
      const std::size_t cols = w.kind == RowsWrite::Insert ? n - 1 : n - 2;
      std::vector<std::size_t> order{w.kind == RowsWrite::Insert ? n - 1 : n - 2,
                                     w.kind == RowsWrite::Insert ? std::size_t(-1) : n - 1};
      for (std::size_t i = 0; i < cols; ++i) order.push_back(i);
      Oid type = 0;
      bool same = true;
      std::size_t k = 0;
      int rc;
      for (; (rc = q->step()) == kRow; ++k) {
        type = Oid(q->getInt(0));
        if (k >= order.size()) {
          same = false;
          continue;
        }
        // an update's column it does not write ("") is taken by its place
        const std::string name = k == 0 ? "\"twk_id\"" : k == 1 ? "\"twk_rev\"" : w.columns[k - 2];
        const Oid want = k < 2 ? 20 : typeOid(w.types[k - 2]);
        same = same && Oid(q->getInt(1)) == want && (name.empty() || q->getText(2) == name);
      }
      if (rc != kDone) {
        g.broken = true;
        return e_.aheadCode_ ? e_.aheadError() : errorCode() ? errorCode() : DriverError;
      }
      if (same && k == order.size() && type) {
        g.rowType = type;
        g.order = std::move(order);
      }
    }
    // Inserts gathered carry no ON CONFLICT clause: its look into every unique index before each row
    // costs the server more than the row's own writes to some of them, and a key on file fails the
    // unit either way, the row named by the server's own account of the key (keyFailure).
    std::string sql;
    if (g.rowType && w.kind == RowsWrite::Insert) {
      sql = "INSERT INTO " + t + " SELECT * FROM unnest(?1::" + t + "[]) RETURNING twk_id";
    } else if (g.rowType) {
      sql = "UPDATE " + t + " SET ";
      for (const std::string& c : w.columns)
        if (!c.empty()) sql += c + "=v." + c + ",";
      sql += "twk_rev=" + t + ".twk_rev+1 FROM unnest(?1::" + t + "[]) AS v WHERE " + t + ".twk_id=v.twk_id AND " + t +
             ".twk_rev=v.twk_rev RETURNING " + t + ".twk_id";
    } else if (w.kind == RowsWrite::Insert) {
      std::string cols;
      for (const std::string& c : w.columns) cols += (cols.empty() ? "" : ",") + c;
      sql = "INSERT INTO " + t + " (" + cols + ") SELECT * FROM " + from + " RETURNING twk_id";
    } else if (w.kind == RowsWrite::Update) {
      sql = "UPDATE " + t + " SET ";
      for (std::size_t i = 0; i < w.columns.size(); ++i)
        if (!w.columns[i].empty()) sql += w.columns[i] + "=v.p" + std::to_string(i + 1) + ",";
      sql += "twk_rev=" + t + ".twk_rev+1 FROM " + from + as + " WHERE " + t + ".twk_id=v.p" + std::to_string(n - 1) +
             " AND " + t + ".twk_rev=v.p" + std::to_string(n) + " RETURNING " + t + ".twk_id";
    } else {
      sql = "DELETE FROM " + t + " USING " + from + as + " WHERE " + t + ".twk_id=v.p1 AND " + t + ".twk_rev=v.p2 RETURNING " +
            t + ".twk_id";
    }
    std::unique_ptr<Query> q = e_.prepare(sql, file_);
    if (!q) {
      g.broken = true;
      return e_.aheadCode_ ? e_.aheadError() : errorCode() ? errorCode() : DriverError;
    }
    g.stmt.reset(static_cast<PgQuery*>(q.release()));
  }
  if (e_.aheadCode_) return e_.aheadError();
  // a row written twice, or by another statement, waits for the rows before it
  if (!g.rows.empty() && (g.notOne != notOne || g.file != file || g.ids.count(id))) e_.sendGathered(*this);
  for (PgQuery* o : e_.gathering_)
    if (o != this && o->g_->shape.table == w.table) {
      e_.sendGathered(*o);
      break;
    }
  if (e_.aheadCode_) return e_.aheadError();
  if (!e_.pipelined() && PQenterPipelineMode(e_.c_) != 1) return pgError(e_.c_, nullptr, file);
  if (g.rows.empty()) {
    g.cols.resize(g.rowType ? 1 : n);
    for (std::size_t i = 0; i < g.cols.size(); ++i) {
      std::string& c = g.cols[i];
      c.clear();
      put32(c, 1);                   // one dimension
      put32(c, 0);                   // no nulls
      put32(c, g.rowType ? g.rowType : typeOid(w.types[i]));
      put32(c, 0);                   // its length, set when sent
      put32(c, 1);                   // its lower bound
    }
    g.notOne = notOne;
    g.file = file;
    e_.gathering_.push_back(this);
  }
  // a value as the server's binary: its length, then its bytes
  auto value = [&](std::string& c, std::size_t i) {
    switch (kinds_[i]) {
      case 'i':
        put32(c, 8);
        put64(c, uint64_t(ints_[i]));
        break;
      case 'r': {
        uint64_t bits;
        std::memcpy(&bits, &reals_[i], 8);
        put32(c, 8);
        put64(c, bits);
        break;
      }
      default:
        put32(c, uint32_t(views_[i].size()));
        c.append(views_[i]);
        break;
    }
  };
  if (g.rowType) {
    // the row: its length, its number of columns, then each column's type and value
    std::string& c = g.cols[0];
    const std::size_t at = c.size();
    put32(c, 0);
    put32(c, uint32_t(g.order.size()));
    for (std::size_t k = 0; k < g.order.size(); ++k) {
      const std::size_t i = g.order[k];
      if (i == std::size_t(-1)) {   // a new row's change counter
        put32(c, 20);
        put32(c, 8);
        put64(c, 0);
        continue;
      }
      put32(c, typeOid(w.types[i]));
      value(c, i);
    }
    const uint32_t len = uint32_t(c.size() - at - 4);
    const char b[4] = {char(len >> 24), char(len >> 16), char(len >> 8), char(len)};
    c.replace(at, 4, b, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) value(g.cols[i], i);
  }
  g.rows.emplace_back(id, what);
  g.ids.insert(id);
  if (g.rows.size() >= PgEngine::kMostGathered) e_.sendGathered(*this);
  return 0;
}

const std::string* PgEngine::keyFailure(const PGresult* r, const Sent& s) {
  const char* d = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL);
  const std::string_view detail = d ? d : "";
  const std::size_t open = detail.find("Key ("), eq = detail.find(")=(");
  const std::size_t close = detail.rfind(") already exists");
  if (s.rows.empty() || open != 0 || eq == std::string_view::npos || close == std::string_view::npos || close < eq) return nullptr;
  auto split = [](std::string_view list) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
      const std::size_t comma = list.find(", ", at);
      parts.push_back(list.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
      if (comma == std::string_view::npos) return parts;
      at = comma + 2;
    }
  };
  const auto cols = split(detail.substr(5, eq - 5)), vals = split(detail.substr(eq + 3, close - eq - 3));
  if (cols.size() != vals.size()) return nullptr;   // a value with ", " of its own
  std::string key;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    std::string_view c = cols[i];
    if (c.size() >= 2 && c.front() == '"' && c.back() == '"') c = c.substr(1, c.size() - 2);
    key += std::string(i ? ", " : " (") + std::string(c) + " " + std::string(vals[i]);
  }
  key += ")";
  for (const auto& row : s.rows)
    if (row.second.size() >= key.size() && row.second.compare(row.second.size() - key.size(), key.size(), key) == 0)
      return &row.second;
  return nullptr;
}

void PgEngine::sendGathered() {
  while (!gathering_.empty()) sendGathered(*gathering_.front());
}

void PgEngine::sendGathered(PgQuery& q) {
  gathering_.erase(std::remove(gathering_.begin(), gathering_.end(), &q), gathering_.end());
  PgQuery::Gathered& g = *q.g_;
  if (g.rows.empty()) return;
  Sent s{g.notOne, g.file, {}, std::move(g.rows)};
  g.rows.clear();
  g.ids.clear();
  if (aheadCode_) return;   // the unit has failed: nothing more is sent
  PgQuery& b = *g.stmt;
  for (std::size_t i = 0; i < g.cols.size() && i < b.vals_.size(); ++i) {
    std::string& c = g.cols[i];
    const uint32_t rows = uint32_t(s.rows.size());
    const char len[4] = {char(rows >> 24), char(rows >> 16), char(rows >> 8), char(rows)};
    c.replace(12, 4, len, 4);
    b.vals_[i].swap(c);
    b.kinds_[i] = 'b';
    b.views_[i] = b.vals_[i];
  }
  b.reset();
  if ((!pipelined() && PQenterPipelineMode(c_) != 1) || !b.send()) {
    // nothing of the transaction can be kept once a write could not be sent
    aheadFailed(pgError(c_, nullptr, s.file), named(s), driverErrorText());
    return;
  }
  // sent now, not when libpq's buffer fills: the server starts on them while more are gathered
  PQflush(c_);
  rowsAhead_ += s.rows.size();
  sent_.push_back(std::move(s));
}

void PgEngine::dropGathered() {
  for (PgQuery* q : gathering_) {
    q->g_->rows.clear();
    q->g_->ids.clear();
  }
  gathering_.clear();
}

int PgQuery::writeOne(int notOne, std::string_view file, const std::string& what) {
  if (!e_.sendsAhead() || epoch_ != e_.epoch_ || !e_.connected()) return Query::writeOne(notOne, file, what);
  if (e_.aheadCode_) return e_.aheadError();
  if (e_.sent_.size() >= PgEngine::kMostAhead || e_.rowsAhead_ >= PgEngine::kMostRowsAhead)
    if (int e = e_.settle()) return e;
  reset();
  if (g_)
    if (const int e = gatherRow(notOne, file, what); e >= 0) return e;
  e_.sendGathered();   // the writes before it go first
  if (e_.aheadCode_) return e_.aheadError();
  if (!e_.pipelined() && PQenterPipelineMode(e_.c_) != 1) return pgError(e_.c_, nullptr, file);
  if (!send()) {
    // nothing of the transaction can be kept once a write could not be sent
    const int e = pgError(e_.c_, nullptr, file);
    e_.aheadFailed(e, {notOne, std::string(file), what, {}}, driverErrorText());
    return e;
  }
  e_.sent_.push_back({notOne, std::string(file), what, {}});
  ++e_.rowsAhead_;
  return 0;
}

int PgEngine::answer(PgQuery* read) {
  if (!keepGathered_ || !read) sendGathered();
  const bool reading = read && read->send();
  int readError = read && !reading ? pgError(c_, nullptr, read->file_) : 0;
  if (PQpipelineSync(c_) != 1) {
    // the connection is gone: so is the transaction, and every write sent in it
    const int e = pgError(c_, nullptr, sent_.empty() ? std::string_view(aheadFile_) : std::string_view(sent_.front().file));
    if (!sent_.empty()) aheadFailed(e, named(sent_.front()), driverErrorText());
    sent_.clear();
    rowsAhead_ = 0;
    PQexitPipelineMode(c_);
    return aheadCode_ ? aheadError() : e;
  }
  // Each statement's answer is one result and a null; one skipped after a failure answers
  // PGRES_PIPELINE_ABORTED.
  auto next = [&]() -> PGresult* {
    PGresult* r = PQgetResult(c_);
    if (r && PQresultStatus(r) != PGRES_PIPELINE_SYNC)
      for (int i = 0; i < 4; ++i) {   // the null that ends the statement's answer
        PGresult* extra = PQgetResult(c_);
        if (!extra) break;
        PQclear(extra);
      }
    return r;
  };
  bool lost = false;
  for (const Sent& w : sent_) {
    PGresult* r = lost ? nullptr : next();
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (!r) {
      lost = true;
      aheadFailed(pgError(c_, nullptr, w.file), named(w), driverErrorText());
    } else if (!w.rows.empty() && st == PGRES_TUPLES_OK) {
      // rows gathered: each row that changed nothing is missing from the identities answered
      if (std::size_t(PQntuples(r)) != w.rows.size()) {
        std::unordered_set<int64_t> written;
        for (int t = 0; t < PQntuples(r); ++t) written.insert(std::strtoll(PQgetvalue(r, t, 0), nullptr, 10));
        std::string what = w.rows.front().second;
        for (const auto& row : w.rows)
          if (!written.count(row.first)) {
            what = row.second;
            break;
          }
        setError(w.notOne, w.file);
        aheadFailed(w.notOne, {w.notOne, w.file, what, {}},
                    w.notOne == RecordChanged ? "the record was changed or deleted at another station after it was read"
                    : w.notOne == DuplicateKey ? "a record with the same key is on file already"
                                               : errorTextFor(w.notOne));
      }
    } else if (w.rows.empty() && st == PGRES_COMMAND_OK) {
      const char* n = PQcmdTuples(r);
      if (!(n && std::strcmp(n, "1") == 0)) {
        setError(w.notOne, w.file);
        aheadFailed(w.notOne, w,
                    w.notOne == RecordChanged ? "the record was changed or deleted at another station after it was read"
                    : w.notOne == DuplicateKey ? "a record with the same key is on file already"
                                               : errorTextFor(w.notOne));
      }
    } else if (st != PGRES_PIPELINE_ABORTED) {
      const int e = pgError(c_, r, w.file);
      const std::string* row = e == DuplicateKey ? keyFailure(r, w) : nullptr;
      if (row) aheadFailed(e, {w.notOne, w.file, *row, {}}, "a record with the same key is on file already");
      else aheadFailed(e, named(w), driverErrorText());
      aborted(e);
    }
    PQclear(r);
  }
  sent_.clear();
  rowsAhead_ = 0;
  if (reading) {
    PGresult* r = lost ? nullptr : next();
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) {
      read->res_ = r;
      r = nullptr;
    } else if (st != PGRES_PIPELINE_ABORTED && !aheadCode_) {
      readError = pgError(c_, r, read->file_);
      if (!lost) aborted(readError);
    }
    PQclear(r);
  }
  // the sync's own answer; then the connection answers one statement at a time again
  for (int nulls = 0; !lost && nulls < 2;) {
    PGresult* r = PQgetResult(c_);
    if (!r) {   // two nulls in a row: nothing more is coming
      ++nulls;
      lost = PQstatus(c_) != CONNECTION_OK;
      continue;
    }
    nulls = 0;
    const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
    PQclear(r);
    if (synced) break;
  }
  PQexitPipelineMode(c_);
  // rows still gathered keep the connection in the pipeline: the next read sends them first
  if (aheadCode_) dropGathered();
  if (!gathering_.empty()) PQenterPipelineMode(c_);
  if (aheadCode_) {
    if (read) read->reset();
    return aheadError();
  }
  return readError;
}

}  // namespace db::pg
