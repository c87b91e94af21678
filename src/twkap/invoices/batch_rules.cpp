#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/batch_work.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "db/file.h"
#include "db/view.h"
#include "twkap/shared/checking_accounts.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "suite/vendor_services/images.h"
#include "twkap/posting/posting_control.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/presence.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/shared/files.h"
namespace twkap::invoices {

using namespace batch_work;

std::string batchNo(uint16_t batchId) { return std::to_string(batchId); }

int32_t addMonths(int32_t date, int months) {
  if (date <= 0) return date;
  long m = rt::month(date) - 1 + months, y = rt::year(date);
  y += m >= 0 ? m / 12 : -((11 - m) / 12);
  m = ((m % 12) + 12) % 12 + 1;
  long d = std::min<long>(rt::day(date), rt::daysInMonth(m, y));
  return rt::date(m, d, y);
}

// ---- presence -----------------------------------------------------------------------------------

// A user at work in the company holds the mark of presence "<company>-<USER>" in the company's
// store (on a server the server's own session, on a company file a lock file beside the file), so
// that every workstation sees who is present; the NetUser row names the user for the others' walk.
namespace {
struct Session {
  bool joined = false;
  std::string user, company;
};
Session& session() {
  static Session s;
  return s;
}
}  // namespace

void joinCompany() {
  Session& s = session();
  const std::string user = me(), company = clip(CompanyID.str());
  if (s.joined && (s.user != user || s.company != company)) leaveCompany();
  // the store keeps the hold for as long as its connection lasts (taken again on a company opened
  // afresh); holding it again costs nothing
  db::Database* d = db::Database::current();
  s.joined = d && d->HoldPresence(userPresenceMark(user, company)) == db::Level::Benign;
  s.user = user;
  s.company = company;
  Rec<NetUserRecord> net("NetUser");
  net.b.clear();
  net.b.UserID = user;
  net.b.CompanyID = company;
  if (!ok(net.a.TryFetch(NetUserRecord::KeyUserCompany))) {
    net.b.clear();
    net.b.UserID = user;
    net.b.CompanyID = company;
    net.a.TryInsert();
  }
}

namespace {
void holdBatchMark(uint16_t batchId, bool on);
}  // namespace

void leaveCompany() {
  // the batches' marks of presence this workstation holds go with it
  {
    std::vector<uint16_t> batches;
    Rec<APBatchRecord> b("APBatch");
    b.a.SetFile();
    while (ok(b.a.TryNext())) batches.push_back(b.b.BatchID);
    for (uint16_t id : batches) holdBatchMark(id, false);
  }
  Session& s = session();
  if (!s.joined) return;
  Rec<NetUserRecord> net("NetUser");
  net.b.clear();
  net.b.UserID = s.user;
  net.b.CompanyID = s.company;
  if (ok(net.a.TryFetch(NetUserRecord::KeyUserCompany))) net.a.TryDelete();
  if (db::Database* d = db::Database::current()) d->HoldPresence(userPresenceMark(s.user, s.company), false);
  s.joined = false;
}

bool userPresent(const std::string& userId) {
  const std::string company = clip(CompanyID.str());
  Rec<NetUserRecord> net("NetUser");
  net.b.clear();
  net.b.UserID = clip(userId);
  net.b.CompanyID = company;
  if (!ok(net.a.TryFetch(NetUserRecord::KeyUserCompany))) return false;
  const Session& s = session();
  if (s.joined && rt::upper(s.user) == rt::upper(clip(userId)) && s.company == company) return true;
  // a row whose mark nobody holds was left by a process that ended without leaving; when the store
  // cannot tell, the user counts as present (the question is asked rather than a mark taken over)
  return userMarkHeld(clip(userId));
}

bool othersPresent() {
  Rec<NetUserRecord> net("NetUser");
  net.a.SetFile();
  std::vector<std::string> users;
  const std::string company = clip(CompanyID.str());
  while (ok(net.a.TryNext()))
    if (clip(net.b.CompanyID.str()) == company && rt::upper(clip(net.b.UserID.str())) != rt::upper(me()))
      users.push_back(net.b.UserID.str());
  for (const auto& u : users)
    if (userPresent(u)) return true;
  return false;
}

// ---- batches ------------------------------------------------------------------------------------

bool loadBatch(uint16_t batchId, APBatchRecord& out, ReadStamp* read) {
  return batchId && readRecord("APBatch", APBatchRecord::KeyBatchID, [&](auto& b) { b.BatchID = batchId; }, out, read);
}

bool loadBatch(uint16_t batchId, db::Buffer<APBatchRecord>& buffer) {
  return batchId && placeRecord(buffer, APBatchRecord::KeyBatchID, [&](auto& b) { b.BatchID = batchId; });
}

bool othersSecureBatch(const APBatchRecord& batch) {
  return batch.Secure != 0 && rt::upper(clip(batch.UserID.str())) != rt::upper(me());
}

namespace {
// The batch's mark of presence, held or dropped by this workstation's connection to the company: the
// connection itself knows which marks it holds, so a company closed (or another opened) takes its
// marks with it.
std::string batchMark(uint16_t batchId) { return batchPresenceMark(batchId, clip(CompanyID.str())); }
bool holdsBatchMark(uint16_t batchId) {
  db::Database* d = db::Database::current();
  return d && d->HoldsPresence(batchMark(batchId));
}
void holdBatchMark(uint16_t batchId, bool on) {
  db::Database* d = db::Database::current();
  if (!d || on == d->HoldsPresence(batchMark(batchId))) return;
  d->HoldPresence(batchMark(batchId), on);
}
}  // namespace

bool markInUse(Prompts& prompts, uint16_t batchId, const std::string& userId) {
  Rec<APBatchRecord> r("APBatch");
  r.b.clear();
  r.b.BatchID = batchId;
  if (!ok(r.a.TryFetch(APBatchRecord::KeyBatchID))) return false;
  const bool mine = !clip(userId).empty() && rt::upper(clip(userId)) == rt::upper(me());
  if (!mine) holdBatchMark(batchId, false);
  if (clip(r.b.InUseBy.str()) != clip(userId)) {
    r.b.InUseBy = userId;
    if (!ok(r.a.TryUpdate())) {
      prompts.tell(errorTail(" Saving APBatch"), "Error");
      return false;
    }
  }
  if (mine) holdBatchMark(batchId, true);
  return true;
}

bool ownBatchMark(uint16_t batchId) { return isTagged(TagQue, batchId) || holdsBatchMark(batchId); }

namespace {
// The batch's mark is the one this workstation set: this user's id, with the batch's mark of
// presence held here. Another workstation's mark (or this user's at another workstation) is not.
bool markSetHere(const APBatchRecord& batch) {
  return !clip(batch.InUseBy.str()).empty() && rt::upper(clip(batch.InUseBy.str())) == rt::upper(me()) &&
         holdsBatchMark(batch.BatchID);
}
// The mark each batch had when this workstation entered it with Proceed, by company and batch: the
// workstation then holds the batch's mark of presence beside the marking one, and the last of them
// to leave clears that mark.
std::map<std::pair<std::string, uint16_t>, std::string>& enteredOver() {
  static std::map<std::pair<std::string, uint16_t>, std::string> marks;
  return marks;
}
// Clears the batch's in-use mark when this workstation set it, or entered the batch over it, and no
// other workstation is still in the batch; lets go of its mark of presence.
void clearOwnMark(Prompts& prompts, uint16_t batchId) {
  Rec<APBatchRecord> r("APBatch");
  r.b.clear();
  r.b.BatchID = batchId;
  const bool read = ok(r.a.TryFetch(APBatchRecord::KeyBatchID));
  const bool own = read && markSetHere(r.b), wasIn = holdsBatchMark(batchId);
  std::string over;
  if (auto it = enteredOver().find({clip(CompanyID.str()), batchId}); it != enteredOver().end()) {
    over = it->second;
    enteredOver().erase(it);
  }
  holdBatchMark(batchId, false);
  const bool enteredOverIt = read && wasIn && !over.empty() && rt::upper(over) == rt::upper(clip(r.b.InUseBy.str()));
  if (!own && !enteredOverIt) return;
  // a workstation still in the batch keeps the mark standing
  if (markHeld(batchMark(batchId))) return;
  r.b.InUseBy = "";
  if (!ok(r.a.TryUpdate())) prompts.tell(errorTail(" Saving APBatch"), "Error");
}
}  // namespace

namespace {
// The batch's mark is another workstation's, at work now (whether or not this one tags the batch):
// it is not taken over, nor cleared, here.
bool markOfAnotherAtWork(const APBatchRecord& batch) {
  const std::string by = clip(batch.InUseBy.str());
  if (by.empty() || holdsBatchMark(batch.BatchID)) return false;
  // another workstation is in the batch (the one that marked it, or one that entered it over that
  // mark and stays after the marking one left)
  if (markHeld(batchMark(batch.BatchID))) return true;
  // another user's mark while that user is at work (a program that marks batches without the mark
  // of presence too); this user's own mark with no workstation in the batch is a left-over
  return rt::upper(by) != rt::upper(me()) && userPresent(by);
}
}  // namespace

bool inUseElsewhere(const APBatchRecord& batch) { return !isTagged(TagQue, batch.BatchID) && markOfAnotherAtWork(batch); }

namespace {
bool proceedOverMark(Prompts& prompts, const APBatchRecord& batch) {
  return prompts.ask(inUseText(clip(batch.InUseBy.str())), "Batch In Use", "&Cancel|&Proceed") == 2;
}
}  // namespace

bool inUseCheck(Prompts& prompts, const APBatchRecord& batch) { return !inUseElsewhere(batch) || proceedOverMark(prompts, batch); }

bool inUseCheckBeforeTaking(Prompts& prompts, const APBatchRecord& batch) {
  return !markOfAnotherAtWork(batch) || proceedOverMark(prompts, batch);
}

bool takeBatchForEntry(Prompts& prompts, uint16_t batchId, APBatchRecord* read) {
  APBatchRecord b;
  if (!loadBatch(batchId, b)) return false;
  if (!inUseCheck(prompts, b)) return false;
  // Proceed over a workstation at work (or a batch tagged here after it): its mark stays, so that
  // the next one is still asked, and this workstation is in the batch beside it until it leaves
  if (!markOfAnotherAtWork(b)) {
    markInUse(prompts, batchId, me());
  } else {
    enteredOver()[{clip(CompanyID.str()), batchId}] = clip(b.InUseBy.str());
    holdBatchMark(batchId, true);
  }
  if (read) *read = b;
  return true;
}

void leaveBatchEntry(Prompts& prompts, uint16_t batchId) {
  if (batchId && !isTagged(TagQue, batchId)) clearOwnMark(prompts, batchId);
}

uint32_t invoiceCount(uint16_t batchId) {
  db::Buffer<APInvBRecord> b("APInvB");
  db::Access<APInvBRecord> a(b);
  a.Open();
  db::View v(a);
  v.order(APInvBRecord::KeyBatchNo).range(APInvBRecord::KeyBatchNo, 1);
  b.clear();
  b.BatchNo = batchNo(batchId);
  v.Open();
  v.Set();
  long n = v.Records();
  return n < 0 ? 0 : uint32_t(n);
}

bool holdsInvoices(uint16_t batchId) {
  Rec<APInvBRecord> r("APInvB");
  r.b.clear();
  r.b.BatchNo = batchNo(batchId);
  r.a.SetRange(APInvBRecord::KeyBatchNo, 1);
  return ok(r.a.TryNext());
}

rt::Decimal batchTotal(uint16_t batchId) {
  Rec<APInvBRecord> r("APInvB");
  rt::Decimal total;
  r.b.clear();
  r.b.BatchNo = batchNo(batchId);
  // summed by the store in one read, no invoice read whole
  r.a.GroupSums(APInvBRecord::KeyBatchNo, 1, {}, {"ApprovedAmount"},
                [&](const std::vector<std::string>&, int64_t, const std::vector<int64_t>& sums) {
                  total = total + rt::Decimal::fromScaled(sums[0], 2);
                });
  return total;
}

// ---- tags ---------------------------------------------------------------------------------------

std::vector<uint16_t> taggedBatches() {
  std::vector<uint16_t> out;
  for (const auto& t : TagQue) out.push_back(uint16_t(t.ID));
  return out;
}

bool toggleBatchTag(Prompts& prompts, uint16_t batchId) {
  APBatchRecord b;
  if (!loadBatch(batchId, b)) return false;
  if (isTagged(TagQue, batchId)) {
    clearOwnMark(prompts, batchId);   // another workstation's mark stays
    untagId(TagQue, batchId);
    return true;
  }
  if (othersSecureBatch(b)) {
    prompts.tell("This batch can only be tagged by user " + clip(b.UserID.str()) + ".", "Unable to Tag Batch");
    return false;
  }
  if (!clip(b.InUseBy.str()).empty()) {
    if (!inUseCheck(prompts, b)) return false;
    // a mark left by a workstation no longer at work is taken over; one at work keeps its mark
    if (!markOfAnotherAtWork(b)) markInUse(prompts, batchId, me());
  }
  tagId(TagQue, batchId);
  return true;
}

bool tagAllBatches(Prompts& prompts, const std::vector<uint16_t>& listed) {
  prompts.busy(true);
  for (uint16_t id : listed) {
    APBatchRecord b;
    if (!loadBatch(id, b)) continue;
    if (inUseElsewhere(b)) {
      prompts.busy(false);
      prompts.tell("At least one Invoice Batch is currently in use by another user", "Cannot Tag All");
      return false;
    }
  }
  for (uint16_t id : listed) {
    APBatchRecord b;
    // other users' secure batches are neither tagged nor marked
    if (!loadBatch(id, b) || othersSecureBatch(b)) continue;
    // a batch tagged here over another workstation's mark: that mark stays
    if (!markOfAnotherAtWork(b)) markInUse(prompts, id, me());
    tagId(TagQue, id);
  }
  prompts.busy(false);
  return true;
}

void clearTaggedInUse(Prompts& prompts) {
  for (uint16_t id : taggedBatches()) clearOwnMark(prompts, id);
}

void untagAllBatches(Prompts& prompts) {
  clearTaggedInUse(prompts);
  TagQue.free();
}

// ---- order --------------------------------------------------------------------------------------

uint32_t nextSortId() {
  Rec<APBatchRecord> r("APBatch");
  r.a.Set(APBatchRecord::KeySortID);
  return ok(r.a.TryPrevious()) ? r.b.SortID + 1 : 1;
}

std::vector<uint16_t> batchesInOrder() {
  std::vector<uint16_t> ids;
  Rec<APBatchRecord> r("APBatch");
  r.a.Set(APBatchRecord::KeySortID);
  while (ok(r.a.TryNext())) ids.push_back(r.b.BatchID);
  return ids;
}

uint32_t newInvoiceId() {
  Rec<APInvBRecord> r("APInvB");
  r.b.clear();
  return ok(r.a.TryPrimeAutoInc()) ? r.b.InvoiceID : 0;
}

bool moveBatch(Prompts& prompts, uint16_t batchId, MoveCode code, uint16_t dropOn) {
  Rec<APBatchRecord> r("APBatch");
  db::Transaction tx(1, {r.a});
  if (!ok(tx.begun())) {
    prompts.tell("The batches cannot be reordered now: " + clip(db::errorText()) + ".", "Error!");
    return false;
  }
  struct Entry { uint16_t id; uint32_t sort; };
  std::vector<Entry> list;
  r.a.Set(APBatchRecord::KeySortID);
  while (ok(r.a.TryNext())) list.push_back({r.b.BatchID, r.b.SortID});
  auto at = [&](uint16_t id) {
    return std::find_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; }) - list.begin();
  };
  const long n = long(list.size()), i = at(batchId);
  if (i >= n) return false;
  long j = i;
  switch (code) {
    case MoveCode::Up: j = i - 1; break;
    case MoveCode::Down: j = i + 1; break;
    case MoveCode::Top: j = 0; break;
    case MoveCode::Bottom: j = n - 1; break;
    case MoveCode::DragUp:
    case MoveCode::DragDown: {
      // the dragged batch lands directly below the batch it was dropped on, whatever their sort ids
      const long d = at(dropOn);
      if (d >= n || d == i) return false;
      j = d < i ? d + 1 : d;
      break;
    }
  }
  if (j < 0 || j >= n || j == i) return false;
  std::vector<uint32_t> values;
  long lo = std::min(i, j), hi = std::max(i, j);
  const bool repeated = std::adjacent_find(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
                          return a.sort == b.sort;
                        }) != list.end();
  if (repeated) {
    // batches sharing a place are given places of their own first: the whole list is numbered anew
    lo = 0;
    hi = n - 1;
    for (long k = 0; k < n; ++k) values.push_back(uint32_t(k + 1));
  } else {
    for (long k = lo; k <= hi; ++k) values.push_back(list[size_t(k)].sort);
  }
  Entry moving = list[size_t(i)];
  list.erase(list.begin() + i);
  list.insert(list.begin() + j, moving);
  for (long k = lo; k <= hi; ++k) {
    Entry& e = list[size_t(k)];
    const uint32_t v = values[size_t(k - lo)];
    if (e.sort == v) continue;
    r.b.clear();
    r.b.BatchID = e.id;
    if (!ok(r.a.TryFetch(APBatchRecord::KeyBatchID)) || (r.b.SortID = v, !ok(r.a.TryUpdate()))) {
      const std::string text = "Record swap error: |" + clip(db::errorText()) + "\rAPBatch, APB:KeySortID\rKey Field APB:SortID = " +
                               std::to_string(r.b.SortID) + "\rSection = Shift Stage";
      tx.Rollback();
      prompts.tell(text, "Error!");
      return false;
    }
  }
  if (!ok(tx.Commit())) {
    prompts.tell("Record swap error: |" + clip(db::errorText()), "Error!");
    return false;
  }
  return true;
}

// ---- batch record -------------------------------------------------------------------------------

void primeBatch(APBatchRecord& b, bool generic) {
  b.UserID = me();
  b.DefaultInvoiceType = "T";
  b.DefaultDetailType = generic ? "G/L Account" : "Job";
  b.WarnPrepaid = 1;
  b.WarnOverBudget = 1;
  b.Reinsert = 1;
  b.FilterCostCodes = 1;
}

bool saveBatch(Prompts& prompts, APBatchRecord& b, bool insert, bool unlocked, uint16_t originalId, ReadStamp read) {
  Rec<APBatchRecord> r("APBatch");
  if (insert) {
    // a new batch belongs to the user who makes it, and goes to the bottom of the list
    b.UserID = me();
    b.InUseBy = "";
    if (!b.SortID) b.SortID = nextSortId();
    static_cast<APBatchRecord&>(r.b) = b;
    r.b.forgetRow();
    if (!b.BatchID && !ok(r.a.TryPrimeAutoInc())) {
      prompts.tell(errorTail(" Autoincrementing APBatch"), "Error");
      return false;
    }
    if (!ok(r.a.TryInsert())) {
      prompts.tell(db::errorCode() == db::DuplicateKey ? "A batch numbered " + std::to_string(r.b.BatchID) + " exists already."
                                                      : errorTail(" Inserting APBatch"),
                   "Error");
      return false;
    }
    b = r.b;
    logActivity("Added invoice batch (" + std::to_string(b.BatchID) + ") " + clip(b.Description.str()));
    return true;
  }
  if (!originalId) originalId = b.BatchID;
  r.b.BatchID = originalId;
  APBatchRecord stored;
  if (!ok(r.a.TryFetch(APBatchRecord::KeyBatchID))) {
    prompts.tell("This batch was deleted by another user.", "Error");
    return false;
  }
  stored = r.b;
  if (othersSecureBatch(stored) && !unlocked) {
    prompts.tell("This batch can only be changed by user " + clip(stored.UserID.str()) + ".", "Secure Batch");
    return false;
  }
  if (b.Secure != stored.Secure && rt::upper(clip(stored.UserID.str())) != rt::upper(me()) && !unlocked) {
    prompts.tell("The security of this batch can only be changed by user " + clip(stored.UserID.str()) + ".",
                 "Secure Batch");
    return false;
  }
  // a batch's invoices hold its id: it changes only while the batch is empty
  if (b.BatchID != originalId && (b.BatchID == 0 || holdsInvoices(originalId))) b.BatchID = originalId;
  // the owner stays; the in-use mark and the order are the list's
  b.UserID = stored.UserID;
  b.InUseBy = stored.InUseBy;
  b.SortID = stored.SortID;
  APBatchRecord before = stored;
  static_cast<APBatchRecord&>(r.b) = b;
  if (r.b.sameAs(before)) return true;
  // over the batch as the form read it, never over the row just read: the owner, mark and order
  // kept above are then the ones the form read
  if (!placeAsRead(r.b, b, read) || !ok(r.a.TryUpdate())) {
    prompts.tell(db::errorCode() == db::RecordChanged   ? "This batch was changed by another user meanwhile. Please open it again."
                 : db::errorCode() == db::DuplicateKey ? "A batch numbered " + std::to_string(b.BatchID) + " exists already."
                                                       : errorTail(" Saving APBatch"),
                 "Error");
    return false;
  }
  logActivity("Changed invoice batch (" + std::to_string(b.BatchID) + ") " + clip(b.Description.str()));
  return true;
}

namespace {
std::function<bool(const std::string&)>& verifier() {
  static std::function<bool(const std::string&)> v;
  return v;
}
}  // namespace

void setSystemPasswordVerifier(std::function<bool(const std::string&)> verify) { verifier() = std::move(verify); }
bool systemPasswordSet() { return bool(verifier()); }
bool checkSystemPassword(const std::string& entered) {
  // the system password ignores case: it is kept (hashed) and compared upper-cased
  return verifier() && !entered.empty() && verifier()(rt::upper(clip(entered)));
}

// ---- saved list formats -------------------------------------------------------------------------

std::string savedListFormat(const std::string& list) {
  Rec<LBFmtRecord> r("LBFmt");
  r.b.UserID = me();
  r.b.ListBox = list;
  return ok(r.a.TryFetch(LBFmtRecord::KeyUserListBox)) ? clip(r.b.Format.str()) : std::string();
}

void saveListFormat(const std::string& list, const std::string& format) {
  Rec<LBFmtRecord> r("LBFmt");
  r.b.UserID = me();
  r.b.ListBox = list;
  // a write the store refuses goes to the error handler; the window closes all the same
  if (ok(r.a.TryFetch(LBFmtRecord::KeyUserListBox))) {
    if (clip(r.b.Format.str()) == format) return;
    r.b.Format = format;
    r.a.Update();
  } else {
    r.b.Format = format;
    r.a.Insert();
  }
}

// ---- posting ------------------------------------------------------------------------------------

std::string postHighlightedQuestion(uint16_t batchId) {
  Rec<APInvBRecord> r("APInvB");
  r.b.clear();
  r.b.BatchNo = batchNo(batchId);
  int64_t count = 0;
  rt::Decimal total;
  r.a.GroupSums(APInvBRecord::KeyBatchNo, 1, {}, {"ApprovedAmount"}, [&](const std::vector<std::string>&, int64_t rows, const std::vector<int64_t>& sums) {
    count += rows;
    total = total + rt::Decimal::fromScaled(sums[0], 2);
  });
  std::string amount = rt::clip(rt::Picture("@n-15.2").format(total));
  amount.erase(0, amount.find_first_not_of(' '));
  return "No batch is tagged: the highlighted batch is posted alone.|Post batch " + std::to_string(batchId) + " (" +
         std::to_string(count) + (count == 1 ? " invoice, " : " invoices, ") + amount + ")?";
}

bool postTaggedBatches(Prompts& prompts, PostingSteps& steps, uint16_t highlighted) {
  Rec<UserFileRecord> usr("UserFile");
  usr.b.UserID = me();
  if (!ok(usr.a.TryFetch(UserFileRecord::KeyUserID))) prompts.tell(errorTail(" Getting User Record"), "Error");
  if (usr.b.PostAPInvoices == 0) {
    prompts.beep();
    prompts.tell("This user is not allowed to post Accounts Payable invoices.", "Access Denied");
    return false;
  }
  uint16_t askedFor = 0;   // the batch tagged here just now, its question asked by the tagging
  if (TagQue.records() == 0) {
    // nothing to post unless the highlighted batch could be tagged
    if (!highlighted || !toggleBatchTag(prompts, highlighted) || TagQue.records() == 0) return false;
    // a batch the user did not tag is posted only when the user says so, told what it holds
    if (prompts.ask(postHighlightedQuestion(highlighted), "Post Batch", "&Yes|&No", 2) != 1) {
      toggleBatchTag(prompts, highlighted);   // untagged again, as it was
      return false;
    }
    askedFor = highlighted;
  }
  // a tagged batch another workstation at work is in: asked before anything is posted
  for (uint16_t id : taggedBatches()) {
    APBatchRecord b;
    if (id != askedFor && loadBatch(id, b) && !inUseCheckBeforeTaking(prompts, b)) return false;
  }
  Rec<APInvBRecord> inv("APInvB");
  Rec<APInvPmtRecord> pmt("APInvPmt");
  for (uint16_t id : taggedBatches()) {
    bool stop = false;
    inv.b.clear();
    inv.b.BatchNo = batchNo(id);
    inv.a.SetRange(APInvBRecord::KeyBatchNo, 1);
    std::vector<APInvBRecord> prepaid;
    while (ok(inv.a.TryNext()))
      if (inv.b.PrePaid == 1 && !std::isalpha(static_cast<unsigned char>(clip(inv.b.CheckNo.str()).c_str()[0])))
        prepaid.push_back(inv.b);
    for (const auto& i : prepaid) {
      if (clip(i.CheckNo.str()).empty()) continue;
      // the number as the one number it is, however it was stored ("010246" is check 10246)
      bool dup = false;
      for (const std::string& number : {clip(i.CheckNo.str()), checkNumberText(i.CheckNo.str())}) {
        pmt.b.clear();
        pmt.b.CheckNo = number;
        pmt.a.SetRange(APInvPmtRecord::KeyCheckNumber, 1);
        while (!dup && ok(pmt.a.TryNext())) dup = clip(pmt.b.CheckingAccount.str()) == clip(i.CheckingAccount.str());
      }
      if (!dup) continue;
      std::string bn = i.BatchNo.str();
      bn.resize(10, ' ');
      if (prompts.ask("Invoice number " + clip(i.InvoiceNo.str()) + " from Vendor " + std::to_string(i.VendorID) +
                          " in batch " + bn + "|" + "has been flagged as having been prepaid using check |" + "number " +
                          clip(i.CheckNo.str()) + ". This is a duplicate check number.  |" +
                          "Do you wish to proceed with the posting anyway?",
                      "Confirm Duplicate Check Number", "&Yes|&No", 2) != 1) {
        stop = true;
        break;
      }
    }
    if (stop) return false;
  }
  // Entries that name no ledger account are never posted to the suspense account unsaid.
  {
    const std::vector<uint16_t> tagged = taggedBatches();
    if (!entriesWithoutAccountsAccepted(prompts, entriesWithoutAccounts(std::vector<uint32_t>(tagged.begin(), tagged.end()))))
      return false;
  }
  if (!steps.begin()) {
    steps.end();
    return false;
  }
  if (usr.b.BackupBeforePosting) steps.backup();
  const bool posted = steps.handOff();
  if (posted) {
    PostType = 0;
    advanceRepeatingBatches(prompts, taggedBatches());
    untagAllBatches(prompts);
  }
  steps.end();
  return posted;
}

}  // namespace twkap::invoices
