// Units of work: the call chains of a thread, and transactions over files that join or begin one.
#include <cstdlib>
#include <cstring>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>

#include "db/store.h"
#include "db/write_ahead.h"

namespace db {

// The units of work of this thread: the call chain now running and the chains it runs inside, and
// the write probe of the failure tests.
namespace {
std::atomic<uint64_t> chains{0}, frameIds{0};
thread_local uint64_t chainNow = 0;
thread_local std::vector<uint64_t> enclosing;   // the chains this one runs inside, outermost first
WriteProbe& probeSlot() {
  thread_local WriteProbe p;
  return p;
}
}  // namespace

const WriteProbe& currentWriteProbe() { return probeSlot(); }

// ---- units of work ------------------------------------------------------------------------------


CallChain::CallChain() : saved_(chainNow) {
  enclosing.push_back(chainNow);
  chainNow = ++chains;
}
CallChain::~CallChain() {
  chainNow = saved_;
  enclosing.pop_back();
}

bool Database::Impl::ownedHere() const { return !frames.empty() && frames.back().chain == chainNow; }

WriteProbe setWriteProbe(WriteProbe p) {
  WriteProbe was = std::move(probeSlot());
  probeSlot() = std::move(p);
  return was;
}

Transaction::Transaction(int waitSeconds, FileList files, Durability durability)
    : db_(files.size() ? &files.begin()->get().database() : Database::current()) {
  start(files, waitSeconds, durability);
}

Transaction::Transaction(Database* d, int waitSeconds, Durability durability) : db_(d ? d : Database::current()) {
  start({}, waitSeconds, durability);
}

void Transaction::start(FileList files, int waitSeconds, Durability durability) {
  clearError();
  if (!db_) {
    setError(FileNotOpen);
    return;
  }
  for (AccessBase& f : files)
    if (f.Open() == Level::Notify) return;
  clearError();
  auto& im = db_->impl();
  if (im.txOpen) {
    // Only the work of the caller's own unit is joined; a transaction of another call chain (a
    // window's unfinished work while one of its dialogs is open) is not this unit's to write into.
    if (!im.ownedHere()) {
      setDriverError(TransactionActive, im.path, 0,
                     "Other unfinished work of this program holds the company's data (a window waiting for an "
                     "answer); nothing was saved. Finish or close that window first.");
      reportError("Begin");
      begun_ = Level::Notify;
      return;
    }
    const std::size_t depth = im.frames.size();
    if (im.exec("SAVEPOINT twk_u" + std::to_string(depth))) {
      begun_ = Level::Notify;
      return;
    }
    frame_ = ++frameIds;
    im.frames.push_back({frame_, chainNow, im.undo.size(), im.openedInTx.size(), im.txFailed, im.txFailCode});
    owner_ = false;
    begun_ = Level::Benign;
    return;
  }
  begun_ = db_->Begin(waitSeconds, durability);
  if (begun_ != Level::Benign) return;
  frame_ = ++frameIds;
  im.frames.push_back({frame_, chainNow, 0, 0, false, 0});
  owner_ = true;
}

Transaction::~Transaction() { Rollback(); }

Level Transaction::Commit() {
  if (!frame_) return Level::Notify;   // never begun, or ended already
  auto& im = db_->impl();
  const int at = im.frameAt(frame_);
  frame_ = 0;
  if (at < 0) {   // ended by the barrier of a failed action before it could commit
    setDriverError(DriverError, im.path, 0,
                   "The work was ended by an earlier failure before it was saved; nothing of it was kept.");
    return Level::Notify;
  }
  if (at == 0) return db_->Commit();
  // A joined unit: its writes stay in the caller's transaction, which commits or rolls back all. A
  // unit whose write failed keeps nothing: its writes are taken back and the caller goes on.
  if (im.txFailed) {
    setError(im.txFailCode, im.path);
    im.rollbackTo(at);
    return Level::Notify;
  }
  const std::string sp = "twk_u" + std::to_string(at);
  const std::size_t mark = im.frames[std::size_t(at)].undoMark;
  im.frames.resize(std::size_t(at));
  clearError();
  if (im.exec("RELEASE " + sp)) {
    im.writeFailed(errorCode() ? errorCode() : DriverError);
    return Level::Notify;
  }
  im.mergeJournal(mark);
  return Level::Benign;
}

Level Transaction::Rollback() {
  if (!frame_) return Level::Benign;
  auto& im = db_->impl();
  const int at = im.frameAt(frame_);
  frame_ = 0;
  if (at < 0) return Level::Benign;
  if (at == 0) return db_->Rollback();
  im.rollbackTo(at);
  return Level::Benign;
}

WriteAhead::WriteAhead(Database* d) : db_(d ? d : Database::current()) {
  if (!db_ || !db_->impl().engine) return;
  engine_ = db_->impl().engine.get();
  db_->impl().engine->sendAhead(true);
}

WriteAhead::~WriteAhead() {
  if (!db_ || !engine_ || db_->impl().engine.get() != engine_) return;
  const int code = errorCode();
  const std::string file = errorFile(), dc = driverErrorCode(), dt = driverErrorText();
  Settle();
  db_->impl().engine->sendAhead(false);
  if (!dc.empty()) setDriverError(code, file, std::atoi(dc.c_str()), dt);
  else setError(code, file);
}

Level WriteAhead::Settle() {
  clearError();
  if (!db_ || !engine_ || db_->impl().engine.get() != engine_) return Level::Benign;
  auto& im = db_->impl();
  if (const int e = im.engine->settle()) {
    // a duplicate key sent ahead fails the unit too: nobody was there to answer it
    if (im.txOpen && !im.txFailed) {
      im.txFailed = true;
      im.txFailCode = e;
    }
    return Level::Notify;
  }
  return Level::Benign;
}

bool WriteAhead::failed() const {
  return db_ && engine_ && db_->impl().engine.get() == engine_ && db_->impl().engine->aheadFailure() != 0;
}

std::string WriteAhead::failure() const {
  if (!failed()) return {};
  std::string what;
  const int code = db_->impl().engine->aheadFailure(&what);
  return errorTextFor(code) + " " + what;
}

bool abandonWork(Database* d) {
  if (!d) d = Database::current();
  if (!d || !d->inTransaction()) return false;
  auto& im = d->impl();
  // A unit of an enclosing chain (the window whose dialog this action ran in) still owns its work.
  if (!im.frames.empty() &&
      std::find(enclosing.begin(), enclosing.end(), im.frames.front().chain) != enclosing.end())
    return false;
  d->Rollback();
  return true;
}

}  // namespace db
