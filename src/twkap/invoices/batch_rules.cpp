#include "twkap/invoices/batch_rules.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "db/file.h"
#include "db/view.h"
#include "db/view.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "suite/vendor_services/images.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/shared/files.h"

namespace twkap::invoices {

namespace {

std::string clip(const std::string& s) { return rt::clip(s); }
std::string me() { return clip(UserID.str()); }
std::string errorTail(const char* tail) { return clip(db::errorText()) + tail; }
bool ok(db::Level l) { return l == db::Level::Benign; }

// Record work on a file through a buffer of its own, so that no window's buffer is disturbed.
template <class R>
struct Rec {
  db::Buffer<R> b;
  db::Access<R> a{b};
  explicit Rec(const char* file) : b(file) { a.Open(); }
};

// Every record of a key range (the buffer primed by `prime`), all read before any is changed.
template <class R, class F>
std::vector<R> rangeOf(Rec<R>& r, const db::Key& key, int leading, F prime) {
  r.b.clear();
  prime(r.b);
  r.a.SetRange(key, leading);
  std::vector<R> out;
  while (ok(r.a.TryNext())) out.push_back(r.b);
  return out;
}

// A copy of a record under a new number of its file's auto-numbering, then changed by `change`;
// false after the file error is shown.
template <class R, class F>
bool insertCopy(Prompts& prompts, Rec<R>& r, const R& source, uint32_t R::*id, const std::string& file, F change) {
  r.b.clear();
  static_cast<R&>(r.b) = source;
  r.b.forgetRow();
  r.b.*id = 0;
  if (!ok(r.a.TryPrimeAutoInc())) {
    prompts.tell(clip(db::errorText()) + " Autoincrementing " + file, "Error");
    return false;
  }
  change(r.b);
  if (!ok(r.a.TryInsert())) {
    prompts.tell(clip(db::errorText()) + " Inserting " + file, "Error");
    return false;
  }
  return true;
}

// Deletes the records of the given ids through their unique key; false after the file error
// (followed by `tail`) is shown.
template <class R>
bool deleteEach(Prompts& prompts, Rec<R>& r, const std::vector<uint32_t>& ids, uint32_t R::*id, const db::Key& key,
                const char* tail) {
  for (uint32_t each : ids) {
    r.b.clear();
    r.b.*id = each;
    if (ok(r.a.TryFetch(key)) && !ok(r.a.TryDelete())) {
      prompts.tell(errorTail(tail), "Error");
      return false;
    }
  }
  return true;
}

std::string inUseText(const std::string& user) {
  return "This invoice batch is flagged as being in use |by user " + user + ".  If you suspect that user " + user +
         "|" + "is not currently using the batch, please check.|" +
         "If you are certain there are no other users entering |" + "or posting in this batch, you may select Proceed.";
}

std::string mdy(int32_t d) { return d ? rt::Picture("@d01").format(static_cast<long long>(d)) : std::string(); }

}  // namespace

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

namespace {
struct Session {
  int fd = -1;
  std::string user, company;
};
Session& session() {
  static Session s;
  return s;
}
std::filesystem::path sessionFile(const std::string& user, const std::string& company) {
  std::string u;
  for (unsigned char c : rt::upper(user))
    if (std::isalnum(c)) u += char(c);
  std::string c;
  for (unsigned char ch : company)
    if (std::isalnum(ch)) c += char(ch);
  return std::filesystem::path(clip(DataPath.str())) / ".sessions" / (c + "-" + u + ".lock");
}
}  // namespace

void joinCompany() {
  Session& s = session();
  const std::string user = me(), company = clip(CompanyID.str());
  if (s.fd >= 0 && s.user == user && s.company == company) return;
  leaveCompany();
  std::error_code ec;
  const auto file = sessionFile(user, company);
  std::filesystem::create_directories(file.parent_path(), ec);
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // another station looking whether the user is present holds a shared lock for a moment; the
  // same user at work in another process of this company holds the session for good
  bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  for (int tries = 0; fd >= 0 && !held && tries < 50; ++tries) {
    ::usleep(10'000);
    held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  }
  if (fd >= 0 && !held) {
    ::close(fd);
    fd = -1;
  }
  s.fd = fd;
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

void leaveCompany() {
  Session& s = session();
  if (s.fd < 0) return;
  Rec<NetUserRecord> net("NetUser");
  net.b.clear();
  net.b.UserID = s.user;
  net.b.CompanyID = s.company;
  if (ok(net.a.TryFetch(NetUserRecord::KeyUserCompany))) net.a.TryDelete();
  ::close(s.fd);
  s.fd = -1;
}

bool userPresent(const std::string& userId) {
  const std::string company = clip(CompanyID.str());
  Rec<NetUserRecord> net("NetUser");
  net.b.clear();
  net.b.UserID = clip(userId);
  net.b.CompanyID = company;
  if (!ok(net.a.TryFetch(NetUserRecord::KeyUserCompany))) return false;
  const Session& s = session();
  if (s.fd >= 0 && rt::upper(s.user) == rt::upper(clip(userId)) && s.company == company) return true;
  // a row whose session lock nobody holds was left by a process that ended without leaving
  int fd = ::open(sessionFile(clip(userId), company).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
  ::close(fd);
  return held;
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

bool loadBatch(uint16_t batchId, APBatchRecord& out) {
  Rec<APBatchRecord> r("APBatch");
  r.b.clear();
  r.b.BatchID = batchId;
  if (!batchId || !ok(r.a.TryFetch(APBatchRecord::KeyBatchID))) return false;
  out = r.b;
  return true;
}

bool othersSecureBatch(const APBatchRecord& batch) {
  return batch.Secure != 0 && rt::upper(clip(batch.UserID.str())) != rt::upper(me());
}

bool markInUse(Prompts& prompts, uint16_t batchId, const std::string& userId) {
  Rec<APBatchRecord> r("APBatch");
  r.b.clear();
  r.b.BatchID = batchId;
  if (!ok(r.a.TryFetch(APBatchRecord::KeyBatchID))) return false;
  if (clip(r.b.InUseBy.str()) == clip(userId)) return true;
  r.b.InUseBy = userId;
  if (!ok(r.a.TryUpdate())) {
    prompts.tell(errorTail(" Saving APBatch"), "Error");
    return false;
  }
  return true;
}

bool inUseCheck(Prompts& prompts, const APBatchRecord& batch) {
  const std::string by = clip(batch.InUseBy.str());
  if (by.empty() || rt::upper(by) == rt::upper(me()) || isTagged(TagQue, batch.BatchID) || !userPresent(by)) return true;
  return prompts.ask(inUseText(by), "Batch In Use", "&Cancel|&Proceed") == 2;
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

namespace {
// Every invoice of a batch, in invoice order, through the batch key (never the whole file).
template <class F>
void eachInvoice(Rec<APInvBRecord>& r, uint16_t batchId, F f) {
  std::vector<uint32_t> ids;
  r.b.clear();
  r.b.BatchNo = batchNo(batchId);
  r.a.SetRange(APInvBRecord::KeyBatchNo, 1);
  while (ok(r.a.TryNext())) ids.push_back(r.b.InvoiceID);
  for (uint32_t id : ids) {
    r.b.clear();
    r.b.InvoiceID = id;
    if (ok(r.a.TryFetch(APInvBRecord::KeyInvoiceID)) && !f()) return;
  }
}
}  // namespace

rt::Decimal batchTotal(uint16_t batchId) {
  Rec<APInvBRecord> r("APInvB");
  rt::Decimal total;
  r.b.clear();
  r.b.BatchNo = batchNo(batchId);
  r.a.SetRange(APInvBRecord::KeyBatchNo, 1);
  while (ok(r.a.TryNext())) total = total + r.b.ApprovedAmount.value();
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
    Rec<APBatchRecord> r("APBatch");
    r.b.BatchID = batchId;
    if (ok(r.a.TryFetch(APBatchRecord::KeyBatchID)) && !clip(r.b.InUseBy.str()).empty()) {
      r.b.InUseBy = "";
      if (!ok(r.a.TryUpdate())) prompts.tell(errorTail(" Saving APBatch"), "Error");
    }
    untagId(TagQue, batchId);
    return true;
  }
  if (othersSecureBatch(b)) {
    prompts.tell("This batch can only be tagged by user " + clip(b.UserID.str()) + ".", "Unable to Tag Batch");
    return false;
  }
  const std::string by = clip(b.InUseBy.str());
  if (!by.empty() && rt::upper(by) != rt::upper(me())) {
    if (userPresent(by) && prompts.ask(inUseText(by), "Batch In Use", "&Cancel|&Proceed") != 2) return false;
    markInUse(prompts, batchId, me());
  }
  tagId(TagQue, batchId);
  return true;
}

bool tagAllBatches(Prompts& prompts, const std::vector<uint16_t>& listed) {
  prompts.busy(true);
  for (uint16_t id : listed) {
    APBatchRecord b;
    if (!loadBatch(id, b)) continue;
    const std::string by = clip(b.InUseBy.str());
    if (!by.empty() && rt::upper(by) != rt::upper(me()) && !isTagged(TagQue, id) && userPresent(by)) {
      prompts.busy(false);
      prompts.tell("At least one Invoice Batch is currently in use by another user", "Cannot Tag All");
      return false;
    }
  }
  for (uint16_t id : listed) {
    APBatchRecord b;
    // other users' secure batches are neither tagged nor marked
    if (!loadBatch(id, b) || othersSecureBatch(b)) continue;
    markInUse(prompts, id, me());
    tagId(TagQue, id);
  }
  prompts.busy(false);
  return true;
}

void clearTaggedInUse(Prompts& prompts) {
  for (uint16_t id : taggedBatches()) {
    Rec<APBatchRecord> r("APBatch");
    r.b.BatchID = id;
    if (!ok(r.a.TryFetch(APBatchRecord::KeyBatchID)) || clip(r.b.InUseBy.str()).empty()) continue;
    r.b.InUseBy = "";
    if (!ok(r.a.TryUpdate())) prompts.tell(errorTail(" Saving APBatch"), "Error");
  }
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

// ---- moving and copying -------------------------------------------------------------------------

namespace {

// `stored` gathers the attachment copies made, for removal when the copy is not kept.
bool copyOneInvoice(Prompts& prompts, Rec<APInvBRecord>& inv, uint16_t target, const std::string& folder,
                    std::vector<std::string>& stored) {
  const APInvBRecord src = inv.b;
  auto refuse = [&](const std::string& text) {
    prompts.tell(text, "Unable to Copy Invoice");
    return true;   // refused, not failed
  };
  if (src.POID) return refuse("This is an Invoice which reconciles a Purchase Order.  It cannot be copied to another batch.");
  if (src.Type.str() == "R")
    return refuse("This is a Retention Payment Invoice.  Its released retention cannot be copied to another batch.");
  if (src.UPBInvoiceID)
    return refuse("This is a Subcontract Invoice which was created by an A/R Unit Price Billing.  It cannot be copied to another batch.");
  // the copy is a new open invoice: the payment entered with the source belongs to the source alone
  uint32_t newId = 0;
  if (!insertCopy(prompts, inv, src, &APInvBRecord::InvoiceID, "APInvB", [&](APInvBRecord& c) {
        newId = c.InvoiceID;
        c.BatchNo = batchNo(target);
        c.PrePaid = 0;
        c.PayStatusFlag = "O";
        c.PaidDate = 0;
        c.CheckNo = "";
        c.CheckingAccount = "";
        c.InstantChecksPrinted = 0;
        c.Payments = rt::Decimal();
        c.DiscountToBePosted = rt::Decimal();
        c.PendingPayments = rt::Decimal();
        c.PendingCoPayee = 0;
        c.PendingHandCheck = "";
        c.PendingHandCheckDate = 0;
        c.PendingCheckingAccount = "";
        c.RetentionToBePosted = rt::Decimal();
        c.RetentionBillingsApplied = rt::Decimal();
      }))
    return false;
  Rec<APDetBRecord> det("APDetB");
  for (const auto& l : rangeOf(det, APDetBRecord::KeyInvoiceID, 1, [&](APDetBRecord& b) { b.InvoiceID = src.InvoiceID; }))
    if (!insertCopy(prompts, det, l, &APDetBRecord::DetailID, "APDetB", [&](APDetBRecord& c) {
          c.InvoiceID = newId;
          c.Payments = rt::Decimal();
          c.PendingPayments = rt::Decimal();
        }))
      return false;
  Rec<NotesRecord> note("Notes");
  for (const auto& n : rangeOf(note, NotesRecord::KeyEntityID, 1, [&](NotesRecord& b) { b.EntityID = std::to_string(src.InvoiceID); }))
    if (n.FileName.str() == "APInvB" &&
        !insertCopy(prompts, note, n, &NotesRecord::RecordID, "Notes", [&](NotesRecord& c) { c.EntityID = std::to_string(newId); }))
      return false;
  Rec<ImagesRecord> img("Images");
  for (const auto& im : rangeOf(img, ImagesRecord::KeyTypeNumericID, 2, [&](ImagesRecord& b) {
         b.Type = "APInvB";
         b.NumericID = src.InvoiceID;
       }))
    {
      // the copy's own stored file, made by the attachment routine in the attachment folder; an
      // attachment whose file is gone stays a record naming nothing
      bool copied = true;
      if (!insertCopy(prompts, img, im, &ImagesRecord::RecordID, "Images", [&](ImagesRecord& c) {
            c.NumericID = newId;
            const std::string from = clip(im.FileName.str());
            std::error_code ec;
            if (from.empty() || !std::filesystem::is_regular_file(from, ec)) {
              c.FileName = "";
              return;
            }
            c.FileName = storeAttachmentFile("APInvB", newId, c.RecordID, from, folder);
            copied = !c.FileName.str().empty();
            if (copied) stored.push_back(c.FileName.str());
          }))
        return false;
      if (!copied) {
        prompts.tell("The attachment " + clip(im.FileName.str()) + " could not be copied to the attachment folder " + folder +
                         ".|Nothing was copied.",
                     "Error");
        return false;
      }
    }
  return true;
}

}  // namespace

MoveCopyResult moveCopyInvoices(Prompts& prompts, bool copy, const std::vector<uint32_t>& invoiceIds, uint16_t targetBatch) {
  MoveCopyResult res;
  APBatchRecord target;
  if (!loadBatch(targetBatch, target)) return res;
  if (othersSecureBatch(target)) {
    prompts.tell("The target batch is a secure batch belonging|to user " + clip(target.UserID.str()) +
                     ". Please drag to another batch.",
                 "Secure Batch");
    return res;
  }
  if (!inUseCheck(prompts, target)) return res;
  Rec<APInvBRecord> inv("APInvB");
  Rec<APDetBRecord> det("APDetB");
  Rec<NotesRecord> note("Notes");
  Rec<ImagesRecord> img("Images");
  prompts.busy(true);
  db::Transaction tx(5, {inv.a, det.a, note.a, img.a});
  if (!ok(tx.begun())) {
    prompts.busy(false);
    prompts.tell("The invoices cannot be " + std::string(copy ? "copied" : "moved") + " now: " + clip(db::errorText()) +
                     ".|Nothing was changed.",
                 "Error");
    return res;
  }
  bool failed = false;
  const std::string folder = attachmentFolder(readCompanySettings());
  std::vector<std::string> stored;   // attachment copies made, removed again when nothing is kept
  std::map<std::string, bool> lockedSources;   // batch number: another user's secure batch
  for (uint32_t id : invoiceIds) {
    inv.b.clear();
    inv.b.InvoiceID = id;
    // an id that can no longer be read changes nothing
    if (!id || !ok(inv.a.TryFetch(APInvBRecord::KeyInvoiceID))) continue;
    const std::string from = inv.b.BatchNo.str();
    if (!lockedSources.count(from)) {
      APBatchRecord source;
      const bool locked = loadBatch(uint16_t(std::atoi(from.c_str())), source) && othersSecureBatch(source);
      lockedSources[from] = locked;
      if (locked)
        prompts.tell("Invoices in batch " + from + " can only be moved or copied by user " + clip(source.UserID.str()) + ".",
                     "Secure Batch");
    }
    if (lockedSources[from]) {
      ++res.refused;
      continue;
    }
    if (!copy) {
      if (inv.b.BatchNo.str() == batchNo(targetBatch)) continue;
      inv.b.BatchNo = batchNo(targetBatch);
      if (!ok(inv.a.TryUpdate())) {
        prompts.tell(errorTail(" Saving APInvB"), "Error");
        failed = true;
        break;
      }
      ++res.done;
      continue;
    }
    prompts.busy(false);
    const bool refused = inv.b.POID || inv.b.Type.str() == "R" || inv.b.UPBInvoiceID;
    if (!copyOneInvoice(prompts, inv, targetBatch, folder, stored)) {
      failed = true;
      break;
    }
    prompts.busy(true);
    if (refused) ++res.refused;
    else ++res.done;
  }
  if (failed) {
    tx.Rollback();
    res.done = 0;
  } else if (!ok(tx.Commit())) {
    prompts.tell("The invoices could not be saved: " + clip(db::errorText()) + ".", "Error");
    res.done = 0;
    failed = true;
  }
  if (failed)
    for (const std::string& f : stored) suite::REMOVEIMAGEFILE(f, folder);
  prompts.busy(false);
  res.ok = !failed;
  return res;
}

// ---- repeating batches and date changes ---------------------------------------------------------

namespace {
int32_t plusDays(int32_t d, int n) { return d > 0 ? d + n : d; }
int32_t plusMonths(int32_t d, int n) { return d > 0 ? addMonths(d, n) : d; }

// Runs `change` over every invoice of the batches given in one transaction; the count changed, -1
// when nothing was written.
int changeEachInvoice(Prompts& prompts, const std::vector<uint16_t>& batches,
                      const std::function<bool(const APBatchRecord&, APInvBRecord&)>& change) {
  Rec<APInvBRecord> inv("APInvB");
  db::Transaction tx(5, {inv.a});
  if (!ok(tx.begun())) {
    prompts.tell("The invoices cannot be changed now: " + clip(db::errorText()) + ".|Nothing was changed.", "Error");
    return -1;
  }
  int changed = 0;
  bool failed = false;
  for (uint16_t id : batches) {
    APBatchRecord batch;
    // a batch that can no longer be read moves no invoice
    if (!loadBatch(id, batch)) continue;
    eachInvoice(inv, id, [&] {
      if (!change(batch, inv.b)) return true;
      if (!ok(inv.a.TryUpdate())) {
        prompts.tell(errorTail(" Saving APInvB"), "Error");
        failed = true;
        return false;
      }
      ++changed;
      return true;
    });
    if (failed) break;
  }
  if (failed) {
    tx.Rollback();
    return -1;
  }
  if (!ok(tx.Commit())) {
    prompts.tell(errorTail(" Saving APInvB"), "Error");
    return -1;
  }
  return changed;
}
}  // namespace

int advanceRepeatingBatches(Prompts& prompts, const std::vector<uint16_t>& batches) {
  prompts.busy(true);
  int n = changeEachInvoice(prompts, batches, [](const APBatchRecord& b, APInvBRecord& i) {
    if (b.Repeating != 1) return false;
    const int days = int(b.Frequency.raw());
    if (b.FrequencyType == 0 && days) {
      i.InvoiceDate = plusDays(i.InvoiceDate, days);
      i.PaidDate = plusDays(i.PaidDate, days);
      i.DueDate = plusDays(i.DueDate, days);
      i.DiscountExpires = plusDays(i.DiscountExpires, days);
      return true;
    }
    if (b.FrequencyType == 1 && b.Frequency2) {
      const int m = b.Frequency2;
      i.InvoiceDate = plusMonths(i.InvoiceDate, m);
      i.PaidDate = plusMonths(i.PaidDate, m);
      i.DueDate = plusMonths(i.DueDate, m);
      i.DiscountExpires = plusMonths(i.DiscountExpires, m);
      return true;
    }
    return false;
  });
  prompts.busy(false);
  return n;
}

int changeInvoiceDates(Prompts& prompts, const std::vector<uint16_t>& batches, const DateChange& how) {
  if (how.type == 'C' && how.newDate <= 0) {
    prompts.tell("Please enter the date to which the invoice dates are to be changed.", "Missing Date");
    return -1;
  }
  const uint32_t first = uint32_t(std::strtoul(how.firstVendor.c_str(), nullptr, 10));
  const uint32_t last = uint32_t(std::strtoul(how.lastVendor.c_str(), nullptr, 10));
  prompts.busy(true);
  int n = changeEachInvoice(prompts, batches, [&](const APBatchRecord&, APInvBRecord& i) {
    if (how.selectVendors && (i.VendorID < first || i.VendorID > last)) return false;
    if (how.selectDates && (i.InvoiceDate < how.firstDate || i.InvoiceDate > how.lastDate)) return false;
    if (how.type == 'A') {
      i.InvoiceDate = plusDays(i.InvoiceDate, how.days);
      i.DueDate = plusDays(i.DueDate, how.days);
      i.DiscountExpires = plusDays(i.DiscountExpires, how.days);
    } else if (how.type == 'M') {
      i.InvoiceDate = plusMonths(i.InvoiceDate, how.days);
      i.DueDate = plusMonths(i.DueDate, how.days);
      i.DiscountExpires = plusMonths(i.DiscountExpires, how.days);
    } else {
      const int d = i.InvoiceDate > 0 ? how.newDate - i.InvoiceDate : 0;
      i.DueDate = plusDays(i.DueDate, d);
      i.DiscountExpires = plusDays(i.DiscountExpires, d);
      i.InvoiceDate = how.newDate;
    }
    return true;
  });
  prompts.busy(false);
  return n;
}

// ---- deletion -----------------------------------------------------------------------------------

void logActivity(const std::string& text) {
  if (GLO.LogUserActivity != 2) return;
  Rec<UserLogRecord> log("UserLog");
  log.b.clear();
  if (!ok(log.a.TryPrimeAutoInc())) return;
  log.b.UserID = me();
  log.b.Date = rt::today();
  log.b.Time = rt::clock();
  log.b.Area = "AP Invoices";
  log.b.Description = text;
  log.a.TryInsert();
}

std::atomic<uint32_t>& instantCheckCoPayee() {
  static std::atomic<uint32_t> coPayee{0};
  return coPayee;
}

std::string coPayeeLogText(uint32_t coPayee) {
  if (coPayee == 0) return "";
  Rec<APVendorRecord> v("APVendor");
  v.b.VendorID = coPayee;
  if (!ok(v.a.TryFetch(APVendorRecord::KeyVendorID))) return "";
  return " AND (" + std::to_string(coPayee) + ")" + clip(v.b.VendorName.str());
}

namespace {

void logDeletedInstantCheck(const APInvBRecord& i) {
  Rec<PostLogRecord> plg("PostLog");
  plg.b.clear();
  if (!ok(plg.a.TryPrimeAutoInc())) return;
  Rec<APVendorRecord> v("APVendor");
  v.b.VendorID = i.VendorID;
  const std::string name = ok(v.a.TryFetch(APVendorRecord::KeyVendorID)) ? clip(v.b.VendorName.str()) : std::string();
  plg.b.Kind = 'D';
  plg.b.Text = "AP Invoice With Printed Instant Check Deleted Without Posting! Amt: " +
               rt::clip(rt::Picture("@n$-15.2").format(i.ApprovedAmount.value())) + "  Payee: (" +
               std::to_string(i.VendorID) + ")" + name + coPayeeLogText(instantCheckCoPayee()) + "  Check#: " + clip(i.CheckNo.str()) +
               "  Date: " + mdy(i.PaidDate) + "  Account: " + clip(i.CheckingAccount.str());
  plg.b.UserID = me();
  plg.b.Date = rt::today();
  plg.b.Time = rt::clock();
  Rec<NetUserRecord> net("NetUser");
  plg.b.Users = uint8_t(std::min<long>(255, std::max<long>(0, net.a.Records())));
  plg.a.TryInsert();
}

// Removes one invoice with everything that hangs on it, inside the caller's transaction. The
// purchase order keeps the marks of other invoices: only the lines this invoice reconciled are
// reset, and only the retention this invoice released is given back.
// The unposted amortisation schedules by the invoice they are linked to: the file has no key on
// the invoice, so a deletion reads it once however many invoices it removes.
using AmortLinks = std::multimap<uint32_t, uint32_t>;   // invoice id: schedule record id
AmortLinks amortLinks() {
  Rec<GLAmortRecord> am("GLAmort");
  AmortLinks links;
  am.a.SetFile();
  while (ok(am.a.TryNext()))
    if (am.b.InvoiceID && am.b.Posted == 0) links.emplace(am.b.InvoiceID, am.b.RecordID);
  return links;
}

bool removeInvoice(Prompts& prompts, uint32_t invoiceId, const AmortLinks& amorts, std::vector<std::string>& storedFiles) {
  Rec<APInvBRecord> inv("APInvB");
  inv.b.InvoiceID = invoiceId;
  if (!ok(inv.a.TryFetch(APInvBRecord::KeyInvoiceID))) return true;
  const APInvBRecord i = inv.b;
  auto fail = [&](const char* tail) {
    prompts.tell(errorTail(tail), "Error");
    return false;
  };
  if (i.POID) {
    Rec<PORecRecord> rec("PORec");
    Rec<PODetailRecord> pod("PODetail");
    Rec<PODetSerRecord> ser("PODetSer");
    std::set<uint32_t> lines;
    std::vector<uint32_t> unprotected;
    for (const auto& row : rangeOf(rec, PORecRecord::KeyInvoiceID, 1, [&](PORecRecord& b) { b.InvoiceID = invoiceId; })) {
      lines.insert(row.DetailID);
      if (!row.Protected) unprotected.push_back(row.RecordID);
    }
    if (!deleteEach(prompts, rec, unprotected, &PORecRecord::RecordID, PORecRecord::KeyRecordID, " Deleting PORec")) return false;
    for (uint32_t detail : lines) {
      pod.b.clear();
      pod.b.DetailID = detail;
      if (!ok(pod.a.TryFetch(PODetailRecord::KeyDetailID)) || pod.b.POID != i.POID) continue;
      pod.b.QtyThisInvoice = rt::Decimal();
      pod.b.PriceThisInvoice = 0;
      pod.b.PreTaxThisInvoice = rt::Decimal();
      pod.b.TaxThisInvoice = rt::Decimal();
      pod.b.TotalThisInvoice = rt::Decimal();
      if (!ok(pod.a.TryUpdate())) return fail(" Saving PODetail");
      std::vector<uint32_t> serials;
      for (const auto& sr : rangeOf(ser, PODetSerRecord::KeyDetailID, 1, [&](PODetSerRecord& b) { b.DetailID = detail; }))
        serials.push_back(sr.RecordID);
      if (!deleteEach(prompts, ser, serials, &PODetSerRecord::RecordID, PODetSerRecord::KeyRecordID, " Deleting PODetSer"))
        return false;
    }
  }
  if (i.Type.str() == "R") {
    Rec<APDetBRecord> det("APDetB");
    Rec<APInvRecord> posted("APInv");
    std::set<uint32_t> released;
    for (const auto& l : rangeOf(det, APDetBRecord::KeyInvoiceID, 1, [&](APDetBRecord& b) { b.InvoiceID = invoiceId; }))
      if (l.RecInvID) released.insert(l.RecInvID);
    for (uint32_t p : released) {
      posted.b.clear();
      posted.b.InvoiceID = p;
      if (!ok(posted.a.TryFetch(APInvRecord::KeyInvoiceID)) || posted.b.RetentionToBePosted.raw() == 0) continue;
      posted.b.RetentionToBePosted = rt::Decimal();
      if (posted.b.PayStatusFlag.str() == "U") posted.b.PayStatusFlag = "O";
      if (!ok(posted.a.TryUpdate())) return fail(" Saving APInv");
    }
  }
  {
    Rec<GLAmortRecord> am("GLAmort");
    const auto [from, to] = amorts.equal_range(invoiceId);
    for (auto it = from; it != to; ++it) {
      am.b.clear();
      am.b.RecordID = it->second;
      if (!ok(am.a.TryFetch(GLAmortRecord::KeyRecordID))) continue;
      am.b.InvoiceID = 0;
      am.b.DetailLink = 0;
      if (!ok(am.a.TryUpdate())) return fail(" Saving GLAmort");
    }
  }
  Rec<ImagesRecord> img("Images");
  std::vector<uint32_t> images;
  for (const auto& row : rangeOf(img, ImagesRecord::KeyTypeNumericID, 2, [&](ImagesRecord& b) {
         b.Type = "APInvB";
         b.NumericID = invoiceId;
       })) {
    images.push_back(row.RecordID);
    storedFiles.push_back(row.FileName.str());
  }
  if (!deleteEach(prompts, img, images, &ImagesRecord::RecordID, ImagesRecord::KeyRecordID, " Deleting Images Record"))
    return false;
  Rec<NotesRecord> note("Notes");
  std::vector<uint32_t> notes;
  for (const auto& n : rangeOf(note, NotesRecord::KeyEntityID, 1, [&](NotesRecord& b) { b.EntityID = std::to_string(invoiceId); }))
    if (n.FileName.str() == "APInvB") notes.push_back(n.RecordID);
  if (!deleteEach(prompts, note, notes, &NotesRecord::RecordID, NotesRecord::KeyRecordID, " Deleting Notes")) return false;
  // the invoice last, with its lines, payments and their line shares (the file's relations)
  db::Buffer<APInvBRecord> b("APInvB");
  db::Access<APInvBRecord> a(b);
  db::Relate<APInvBRecord> rel(a);
  b.InvoiceID = invoiceId;
  if (!ok(a.TryFetch(APInvBRecord::KeyInvoiceID)) || !ok(rel.Delete(false))) return fail(" Deleting APInvB");
  std::string text = "Deleted invoice";
  if (!clip(i.InvoiceNo.str()).empty()) text += " #" + clip(i.InvoiceNo.str());
  Rec<APVendorRecord> v("APVendor");
  v.b.VendorID = i.VendorID;
  const std::string name = ok(v.a.TryFetch(APVendorRecord::KeyVendorID)) ? clip(v.b.VendorName.str()) : std::string();
  logActivity(text + " from vendor (" + std::to_string(i.VendorID) + ") " + name + " for " +
              rt::clip(rt::Picture("@n$-18.2").format(i.ApprovedAmount.value())));
  return true;
}

template <class F>
bool inDeletion(Prompts& prompts, F work) {
  std::vector<std::string> stored;
  bool fine = false;
  {
    Rec<APInvBRecord> inv("APInvB");
    Rec<APDetBRecord> det("APDetB");
    Rec<APInvPmBRecord> pm("APInvPmB");
    Rec<APDetPmBRecord> dpm("APDetPmB");
    Rec<PODetailRecord> pod("PODetail");
    Rec<PODetSerRecord> ser("PODetSer");
    Rec<PORecRecord> rec("PORec");
    Rec<APInvRecord> posted("APInv");
    Rec<GLAmortRecord> am("GLAmort");
    Rec<ImagesRecord> img("Images");
    Rec<NotesRecord> note("Notes");
    Rec<UserLogRecord> log("UserLog");
    Rec<APBatchRecord> bat("APBatch");
    db::Transaction tx(5, {inv.a, det.a, pm.a, dpm.a, pod.a, ser.a, rec.a, posted.a, am.a, img.a, note.a, log.a, bat.a});
    if (!ok(tx.begun())) {
      prompts.tell("The invoices cannot be deleted now: " + clip(db::errorText()) + ".|Nothing was deleted.", "Error");
      return false;
    }
    fine = work(stored);
    if (!fine) tx.Rollback();
    else if (!ok(tx.Commit())) {
      prompts.tell("The deletion could not be saved: " + clip(db::errorText()) + ".|Nothing was deleted.", "Error");
      fine = false;
    }
  }
  // stored files go only once the records that named them are gone for good
  if (fine) removeStoredAttachments(stored);
  return fine;
}

}  // namespace

bool deleteInvoice(Prompts& prompts, uint16_t batchId, uint32_t invoiceId) {
  APBatchRecord batch;
  if (!loadBatch(batchId, batch)) return false;
  if (othersSecureBatch(batch)) {
    prompts.tell("Invoices in this batch can only be deleted by user " + clip(batch.UserID.str()) + ".", "Secure Batch");
    return false;
  }
  const std::string by = clip(batch.InUseBy.str());
  const bool asked = !by.empty() && rt::upper(by) != rt::upper(me()) && !isTagged(TagQue, batchId) && userPresent(by);
  if (!inUseCheck(prompts, batch)) return false;
  if (asked) markInUse(prompts, batchId, "");
  Rec<APInvBRecord> inv("APInvB");
  inv.b.InvoiceID = invoiceId;
  if (!ok(inv.a.TryFetch(APInvBRecord::KeyInvoiceID))) return false;
  const APInvBRecord i = inv.b;
  if (i.UPBInvoiceID) {
    prompts.beep();
    prompts.tell("This is a Subcontract Invoice which was created |by an A/R Unit Price Billing.  It cannot be deleted |"
                 "here.  To delete this invoice, delete the associated |unposted Accounts Receivable Invoice displayed in the |"
                 "A/R Invoices screen.",
                 "Cannot Delete Batch");
    return false;
  }
  const bool instant = i.PrePaid == 1 && i.InstantChecksPrinted;
  if (instant) {
    if (prompts.ask("An 'Instant Check' has been printed for this invoice. If the invoice|is not posted, there will be no "
                    "permanent accounting record of|the payment. (A permanent record has been kept of the fact that|the "
                    "check was printed, including the payee, the amount and the |user responsible.) ||Are you sure you "
                    "wish to delete the highlighted record?",
                    "Confirm Delete", "&Yes|&No") != 1)
      return false;
  } else if (prompts.ask("Are you sure you wish to delete the highlighted record?", "Confirm Delete", "&Yes|&No") != 1) {
    return false;
  }
  const bool done = inDeletion(prompts, [&](std::vector<std::string>& stored) {
    return removeInvoice(prompts, invoiceId, amortLinks(), stored);
  });
  if (done && instant) logDeletedInstantCheck(i);
  return done;
}

bool payrollTargetBatch(uint16_t batchId) {
  if (!batchId) return false;
  {
    Rec<SystemsRecord> sys("Systems");
    sys.a.SetFile();
    if (ok(sys.a.TryNext()))
      for (uint16_t b : {sys.b.TimesheetBatch1, sys.b.TimesheetBatch2, sys.b.TimesheetBatch3, sys.b.TimesheetBatch4})
        if (b == batchId) return true;
  }
  {
    Rec<PRStateRecord> st("PRState");
    st.a.SetFile();
    while (ok(st.a.TryNext()))
      for (uint16_t b : {st.b.TargetBatch1, st.b.TargetBatch2, st.b.TargetBatch3, st.b.TargetBatch4, st.b.TargetBatch5})
        if (b == batchId) return true;
  }
  // the first employee deduction that names the batch decides, by the batch key
  Rec<PREmpDRecord> ded("PREmpD");
  ded.b.clear();
  ded.b.APBatchID = batchId;
  ded.a.SetRange(PREmpDRecord::KeyAPBatchID, 1);
  return ok(ded.a.TryNext()) && ded.b.EmployeeID != 0;
}

bool deleteBatch(Prompts& prompts, uint16_t batchId, bool* batchDeleted) {
  if (batchDeleted) *batchDeleted = false;
  APBatchRecord batch;
  if (!loadBatch(batchId, batch)) return false;
  if (othersSecureBatch(batch)) {
    prompts.tell("This batch can only be deleted by user " + clip(batch.UserID.str()) + ".", "Unable to Delete Batch");
    return false;
  }
  if (!inUseCheck(prompts, batch)) return false;
  const bool payroll = payrollTargetBatch(batchId);
  std::string blocked;
  std::vector<uint32_t> ids;
  {
    Rec<APInvBRecord> inv("APInvB");
    inv.b.BatchNo = batchNo(batchId);
    inv.a.SetRange(APInvBRecord::KeyBatchNo, 1);
    while (ok(inv.a.TryNext())) {
      ids.push_back(inv.b.InvoiceID);
      if (inv.b.UPBInvoiceID)
        blocked = "This batch contains at least one Subcontract Invoice |which was created by an A/R Unit Price Billing.  This |"
                  "invoice cannot be deleted here.  To delete this invoice, |delete the unposted Accounts Receivable Invoice "
                  "displayed |in the A/R Invoices screen.";
      else if (inv.b.PrePaid == 1 && inv.b.InstantChecksPrinted)
        blocked = "This batch contains at least one invoice for which an |'Instant Check' has been printed.  This invoice "
                  "must|be deleted individually before the batch can be deleted.";
    }
  }
  if (!blocked.empty()) {
    prompts.beep();
    prompts.tell(blocked, "Cannot Delete Batch");
    return false;
  }
  bool alsoBatch = false;
  if (payroll) {
    if (prompts.ask("This will delete any unposted A/P Invoices |contained in the highlighted Batch.  You |cannot delete the "
                    "batch itself since it |has been selected as a target for invoice |creation during Payroll Timesheet "
                    "Postings. |Do you wish to delete all the invoices from|this batch at this time?",
                    "Confirm Invoice Batch Delete", "&Yes|&No") != 1)
      return false;
  } else {
    int a = prompts.ask("This will delete any unposted A/P Invoices |contained in the highlighted Batch.  If you |desire, it "
                        "can also delete the batch itself.||Do you wish to delete just the invoices, or |both the invoices "
                        "and the batch?",
                        "Confirm Invoice Batch Delete", "&Invoices|&Batch|&Cancel");
    if (a != 1 && a != 2) return false;
    alsoBatch = a == 2;
  }
  prompts.busy(true);
  const bool done = inDeletion(prompts, [&](std::vector<std::string>& stored) {
    const AmortLinks amorts = amortLinks();
    for (uint32_t id : ids)
      if (!removeInvoice(prompts, id, amorts, stored)) return false;
    if (alsoBatch) {
      Rec<APBatchRecord> r("APBatch");
      r.b.BatchID = batchId;
      if (!ok(r.a.TryFetch(APBatchRecord::KeyBatchID)) || !ok(r.a.TryDelete())) {
        prompts.tell(errorTail(" Deleting APBatch"), "Error");
        return false;
      }
      logActivity("Deleted invoice batch (" + std::to_string(batchId) + ") " + clip(batch.Description.str()));
    }
    return true;
  });
  prompts.busy(false);
  if (done) untagId(TagQue, batchId);
  if (batchDeleted) *batchDeleted = done && alsoBatch;
  return done;
}

// ---- header repair ------------------------------------------------------------------------------

bool headerRepairNeeded() {
  Rec<APInvBRecord> inv("APInvB");
  Rec<APDetBRecord> det("APDetB");
  inv.b.clear();
  inv.b.InvoiceID = 0;
  if (ok(inv.a.TryFetch(APInvBRecord::KeyInvoiceID))) return true;
  det.b.clear();
  det.b.InvoiceID = 0;
  det.a.SetRange(APDetBRecord::KeyInvoiceID, 1);
  if (ok(det.a.TryNext())) return true;
  // every line has its invoice when the lines joined to their invoices are all the lines
  const long lines = det.a.Records();
  db::View joined(det.a);
  joined.join(inv.a, APInvBRecord::KeyInvoiceID, {"InvoiceID"}, db::JoinKind::Inner);
  return lines < 0 || joined.Records() != lines;
}

RepairResult repairInvoiceHeaders() {
  RepairResult res;
  if (!headerRepairNeeded() || othersPresent()) return res;
  Rec<APInvBRecord> inv("APInvB");
  Rec<APDetBRecord> det("APDetB");
  Rec<APBatchRecord> bat("APBatch");
  db::Transaction tx(5, {inv.a, det.a});
  if (!ok(tx.begun())) return res;
  res.ran = true;
  // walk the lines and the headers side by side in invoice order: each file is read once by its key
  std::vector<uint32_t> missing;
  std::vector<uint32_t> zeroLines;
  det.a.Set(APDetBRecord::KeyInvoiceID);
  inv.a.Set(APInvBRecord::KeyInvoiceID);
  bool more = ok(inv.a.TryNext());
  uint32_t last = UINT32_MAX;
  while (ok(det.a.TryNext())) {
    const uint32_t id = det.b.InvoiceID;
    if (id == 0) {
      zeroLines.push_back(det.b.DetailID);
      continue;
    }
    if (id == last) continue;
    last = id;
    while (more && inv.b.InvoiceID < id) more = ok(inv.a.TryNext());
    if (!more || inv.b.InvoiceID != id) missing.push_back(id);
  }
  for (uint32_t d : zeroLines) {
    det.b.clear();
    det.b.DetailID = d;
    if (ok(det.a.TryFetch(APDetBRecord::KeyDetailID)) && ok(det.a.TryDelete())) ++res.linesRemoved;
  }
  inv.b.clear();
  inv.b.InvoiceID = 0;
  const bool zeroHeader = ok(inv.a.TryFetch(APInvBRecord::KeyInvoiceID));
  if (zeroHeader && missing.size() == 1) {
    inv.b.InvoiceID = missing.front();
    if (ok(inv.a.TryUpdate())) ++res.headersReused;
  } else {
    if (zeroHeader && ok(inv.a.TryDelete())) ++res.headersRemoved;
    bat.a.SetFile();
    const std::string first = ok(bat.a.TryNext()) ? batchNo(bat.b.BatchID) : std::string();
    for (uint32_t id : missing) {
      inv.b.clear();
      inv.b.InvoiceID = id;
      inv.b.Type = "T";
      inv.b.PayStatusFlag = "O";
      inv.b.InvoiceDate = rt::today();
      inv.b.BatchNo = first;
      if (ok(inv.a.TryInsert())) ++res.headersAdded;
    }
  }
  tx.Commit();
  return res;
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

bool saveBatch(Prompts& prompts, APBatchRecord& b, bool insert, bool unlocked, uint16_t originalId) {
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
  if (!ok(r.a.TryUpdate())) {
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

bool postTaggedBatches(Prompts& prompts, PostingSteps& steps, uint16_t highlighted) {
  Rec<UserFileRecord> usr("UserFile");
  usr.b.UserID = me();
  if (!ok(usr.a.TryFetch(UserFileRecord::KeyUserID))) prompts.tell(errorTail(" Getting User Record"), "Error");
  if (usr.b.PostAPInvoices == 0) {
    prompts.beep();
    prompts.tell("This user is not allowed to post Accounts Payable invoices.", "Access Denied");
    return false;
  }
  if (TagQue.records() == 0) {
    // nothing to post unless the highlighted batch could be tagged
    if (!highlighted || !toggleBatchTag(prompts, highlighted) || TagQue.records() == 0) return false;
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
      pmt.b.clear();
      pmt.b.CheckNo = i.CheckNo;
      pmt.a.SetRange(APInvPmtRecord::KeyCheckNumber, 1);
      bool dup = false;
      while (!dup && ok(pmt.a.TryNext())) dup = clip(pmt.b.CheckingAccount.str()) == clip(i.CheckingAccount.str());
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
