// Relation managers: opening a file with its related files, and deletes that cascade, clear or refuse.
#include <cstdlib>
#include <cstring>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>

#include "db/store.h"

namespace db {

// ---- relation managers --------------------------------------------------------------------------

Level RelateBase::Open() {
  // The tables of the directly related files, children and parents alike, are fetched here so that
  // a missing one fails the open instead of surfacing in a later delete. The count in opened_
  // rises only when all of them were reached.
  Level l = file_.Open();
  if (l != Level::Benign) return l;
  Database& d = file_.database();
  const std::string& table = file_.def().table;
  for (const Relation* r : dictionary().childrenOf(table))
    if (!d.table(dictionary().get(r->childFile))) return file_.fail(true, "Open");
  for (const Relation* r : dictionary().parentsOf(table))
    if (!d.table(dictionary().get(r->parentFile))) return file_.fail(true, "Open");
  ++opened_;
  clearError();
  return Level::Benign;
}

// The count stops at zero, so an extra call cannot drive it negative, while the file's own Close
// runs on every call.
Level RelateBase::Close() {
  if (opened_ > 0) --opened_;
  return file_.Close();
}

namespace {

// Deletes (or clears the links of, or refuses for) the children of one parent row, depth first.
int deleteChildren(Database& d, const FileDef& parent, const void* rec, int depth) {
  // Delete starts at depth 0 and each cascade level adds one, so levels 0 to 32 are worked and a
  // call at 33 returns at once. This ends the recursion when relations lead back to a file already
  // visited.
  if (depth > 32) return 0;
  for (const Relation* r : dictionary().childrenOf(parent.table)) {
    const FileDef& pdef = dictionary().get(r->parentFile);
    const FileDef& cdef = dictionary().get(r->childFile);
    Table* ct = d.table(cdef);
    if (!ct) return errorCode();
    Engine& en = ct->engine();
    // The two keys are paired by position: part i of the parent's key supplies the value for part
    // i of the child's, so the child's key needs at least as many parts. A two-part key gives a
    // condition of the form first=?1 AND second=?2.
    const KeyDef& pk = pdef.keys[pdef.keyIndex(r->parentKey)];
    const KeyDef& ck = cdef.keys[cdef.keyIndex(r->childKey)];
    std::string where;
    for (std::size_t i = 0; i < pk.parts.size(); ++i)
      where += std::string(i ? " AND " : "") + Table::column(cdef.fields[ck.parts[i].field], ck.parts[i].element) +
               "=?" + std::to_string(i + 1);
    std::string sql;
    // The columns being blanked are also the ones matched. That works because SQL tests WHERE
    // against the row's old values. The blanks are literals, so ?1 onwards belong to the condition
    // alone and the binding below serves all three rules.
    if (r->onDelete == OnDelete::Clear) {
      sql = "UPDATE " + Table::quote(cdef.table) + " SET twk_rev=twk_rev+1";
      for (std::size_t i = 0; i < pk.parts.size(); ++i) {
        const FieldDef& f = cdef.fields[ck.parts[i].field];
        sql += ", " + Table::column(f, ck.parts[i].element) + "=" + Table::blankLiteral(f);
      }
      sql += " WHERE " + where;
    } else {
      sql = "SELECT " + ct->columnList() + " FROM " + Table::quote(cdef.table) + " WHERE " + where +
            (r->onDelete == OnDelete::Restrict ? " LIMIT 1" : "");
    }
    QueryPtr q = en.prepare(sql, cdef.name);
    if (!q) return errorCode();
    for (std::size_t i = 0; i < pk.parts.size(); ++i)
      Table::bindField(*q, int(i + 1), pdef.fields[pk.parts[i].field], pk.parts[i].element, rec);
    int rc = q->step();
    if (r->onDelete == OnDelete::Clear) {
      if (rc != kDone) return rc;
      ++ct->writes;
      continue;
    }
    if (r->onDelete == OnDelete::Restrict) {
      // One row is enough to refuse. Children of relations handled earlier in the loop may already
      // be changed by then; Delete undoes them by ending its step as failed.
      if (rc == kRow) {
        setError(RelatedRecords, cdef.name);
        return RelatedRecords;
      }
      if (rc != kDone) return rc;
      continue;
    }
    // Cascade: read the children first, then delete each with its own children.
    std::vector<std::pair<int64_t, void*>> kids;
    for (; rc == kRow; rc = q->step()) {
      void* c = cdef.ops.create();
      ct->readRecord(*q, 2, c);
      kids.emplace_back(q->getInt(0), c);
    }
    // The read is released before any row of the same table is deleted, so no open cursor runs
    // over rows that are going away.
    q.reset();
    int err = rc == kDone ? 0 : rc;
    QueryPtr del;
    // The loop visits each child even after an error, because every record made by create must
    // still be destroyed; err only stops further deletes.
    for (auto& [id, c] : kids) {
      if (!err) err = deleteChildren(d, cdef, c, depth + 1);
      // Prepared at the first child that needs it, then reset and bound again for the rest.
      if (!err && !del && !(del = en.prepare("DELETE FROM " + Table::quote(cdef.table) + " WHERE twk_id=?1", cdef.name)))
        err = errorCode();
      if (!err) {
        del->reset();
        del->bindInt(1, id);
        if ((rc = del->step()) != kDone) err = rc;
      }
      cdef.ops.destroy(c);
    }
    ++ct->writes;
    if (err) return err;
  }
  return 0;
}

}  // namespace

// One query per child relation: "is there a child row for these key values?".
struct RelateBase::ChildQueries {
  struct Child {
    QueryPtr query;
    std::vector<KeyPart> parentParts;
  };
  // Together with generation, this records what the queries were prepared against; HasChildren
  // rebuilds the whole set when either differs.
  Database* db = nullptr;
  uint64_t generation = 0;
  std::vector<Child> queries;
};

RelateBase::RelateBase(AccessBase& file) : file_(file) {}
// Defined after ChildQueries is complete, which destroying the owning pointer requires.
RelateBase::~RelateBase() = default;

bool RelateBase::HasChildren() {
  AccessBase& f = file_;
  if (!f.table(false)) return false;
  Database& d = f.database();
  const FileDef& pdef = f.def();
  if (!childQueries_ || childQueries_->db != &d || childQueries_->generation != d.impl().generation) {
    childQueries_ = std::make_unique<ChildQueries>();
    childQueries_->db = &d;
    childQueries_->generation = d.impl().generation;
    for (const Relation* r : dictionary().childrenOf(pdef.table)) {
      const FileDef& cdef = dictionary().get(r->childFile);
      Table* ct = d.table(cdef);
      if (!ct) continue;
      const KeyDef& pk = pdef.keys[pdef.keyIndex(r->parentKey)];
      const KeyDef& ck = cdef.keys[cdef.keyIndex(r->childKey)];
      std::string sql = "SELECT 1 FROM \"" + cdef.table + "\" WHERE ";
      for (std::size_t i = 0; i < pk.parts.size(); ++i)
        sql += std::string(i ? " AND " : "") + Table::column(cdef.fields[ck.parts[i].field], ck.parts[i].element) +
               "=?" + std::to_string(i + 1);
      sql += " LIMIT 1";
      ChildQueries::Child q;
      q.query = ct->engine().prepare(sql, cdef.name);
      if (!q.query) continue;
      q.parentParts = pk.parts;
      childQueries_->queries.push_back(std::move(q));
    }
  }
  for (auto& q : childQueries_->queries) {
    Query& st = *q.query;
    st.reset();
    for (std::size_t i = 0; i < q.parentParts.size(); ++i)
      Table::bindField(st, int(i + 1), pdef.fields[q.parentParts[i].field], q.parentParts[i].element,
                       f.buffer_.record());
    // The answer is kept before the reset, which ends the statement so that it does not stay in
    // progress between calls.
    const bool found = st.step() == kRow;
    st.reset();
    if (found) return true;
  }
  clearError();
  return false;
}

Level RelateBase::Delete(bool loud) {
  clearError();
  AccessBase& f = file_;
  Table* t = f.table(loud);
  if (!t || f.writeRefused(loud, "Delete")) return Level::Notify;
  if (!f.buffer_.rowId()) {
    setError(RecordNotAvailable, f.name());
    return f.fail(loud, "Delete");
  }
  Database& d = f.database();
  auto& im = d.impl();
  Engine& en = t->engine();
  // With a transaction already open the delete is a step inside it, otherwise it has its own.
  // beginStep and endStep must be given the same value.
  bool ownTx = !im.txOpen;
  if (en.beginStep(ownTx, "twk_delete", f.name())) return f.fail(loud, "Delete");
  int64_t wasRow = f.buffer_.rowId(), wasRev = f.buffer_.revision();
  int err = deleteChildren(d, f.def(), f.buffer_.record(), 0);
  // Children go first, since their key values come from the parent record still in the buffer; the
  // row itself goes only if none of them refused or failed.
  if (!err && f.TryDelete() != Level::Benign) err = errorCode();
  if (err) {
    // The error is copied out because ending the step can overwrite it; it is set again afterwards
    // for fail to report.
    std::string file = errorFile();
    std::string dc = driverErrorCode(), dt = driverErrorText();
    en.endStep(ownTx, "twk_delete", false, f.name());
    for (auto& tb : im.tables) ++tb.second->writes;
    if (!dc.empty()) setDriverError(err, file, std::atoi(dc.c_str()), dt);
    else setError(err, file);
    // A refusal over related records is an expected answer, not a failed write, so it is not
    // passed on as one.
    if (err != RelatedRecords) im.writeFailed(err);
    return f.fail(loud, "Delete");
  }
  if (en.endStep(ownTx, "twk_delete", true, f.name())) {
    if (ownTx) f.buffer_.setRow(wasRow, wasRev);   // the row is still there, as it was
    return f.fail(loud, "Delete");
  }
  return Level::Benign;
}

}  // namespace db
