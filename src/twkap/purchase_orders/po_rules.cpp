#include "twkap/purchase_orders/po_rules.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "db/file.h"
#include "db/merge.h"
#include "rt/datetime.h"
#include "twkap/shared/typed_numbers.h"
#include "rt/text.h"
#include "suite/vendor_services/images.h"
#include "twkap/purchase_orders/po_work.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/proposed_number.h"
#include "twkap/shared/pst_rates.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/shared/company_settings.h"

namespace twkap::po {

using namespace work;

std::vector<PODetailRecord> linesOf(uint32_t poid) {
  Local<PODetailRecord> pod("PODetail");
  pod.acc.Open();
  std::vector<PODetailRecord> out;
  pod.buf.clear();
  pod.buf.POID = poid;
  pod.acc.SetRange(pod.buf.KeyPOID, 1);
  while (ok(pod.acc.TryNext())) out.push_back(pod.buf);
  return out;
}

bool readPO(uint32_t poid, POMasterRecord& head, ReadStamp* read) {
  Local<POMasterRecord> pom("POMaster");
  pom.acc.Open();
  pom.buf.clear();
  pom.buf.POID = poid;
  if (!ok(pom.acc.TryFetch(pom.buf.KeyPOID))) return false;
  head = pom.buf;
  if (read) *read = stampOf(pom.buf);
  return true;
}

bool autoNumbering() {
  return readCompanySettings().AutoNumberPOs != 0;
}

uint32_t proposedPONumber() {
  uint32_t next = std::max<uint32_t>(1, readCompanySettings().NextPONumber);
  Local<POMasterRecord> pom("POMaster");
  pom.acc.Open();
  while (next < UINT32_MAX && poNumberGiven(pom, std::to_string(next))) ++next;
  return next;
}

std::set<std::string> blankFormNumbers() {
  Local<POPrintRecord> pop("POPrint");
  pop.acc.Open();
  pop.buf.clear();
  pop.buf.UserID = kBlankFormRegister;
  pop.acc.SetRange(POPrintRecord::KeyUserID, 1);
  std::set<std::string> out;
  while (ok(pop.acc.TryNext()))
    if (clip(pop.buf.UserID.str()) == kBlankFormRegister && !clip(pop.buf.PONumber.str()).empty()) out.insert(clip(pop.buf.PONumber.str()));
  return out;
}

bool poNumberGiven(Local<POMasterRecord>& pom, const std::string& number, uint32_t except) {
  return poNumberTaken(pom, number, except) || blankFormNumbers().count(clip(number)) != 0;
}

bool poNumberTaken(Local<POMasterRecord>& pom, const std::string& number, uint32_t except) {
  pom.buf.clear();
  pom.buf.PONumber = number;
  pom.acc.SetRange(pom.buf.KeyPONumber, 1);
  while (ok(pom.acc.TryNext()))
    if (pom.buf.POID != except) return true;
  return false;
}

namespace {

long numeric(const std::string& s) {
  const std::string t = clip(s);
  if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
  return std::stol(t);
}

// A line leaving its PO: the stock received on it and not yet invoiced goes back out with its
// receipts, and its serial rows go with it.  False after the failed step's message.
bool removeLine(Files& f, const PODetailRecord& l) {
  // Stock received and not yet invoiced goes back out with its receipt.
  if (type(l) == "Inventory" && !rt::Decimal(l.QtyRcvdNotInvoiced).isZero()) {
    const rt::Decimal qty = stockUnits(l, rt::Decimal(l.QtyInvoiced), rt::Decimal(l.QtyRcvdNotInvoiced));
    f.inpu.buf.clear();
    f.inpu.buf.PODetailID = l.DetailID;
    f.inpu.acc.SetRange(f.inpu.buf.KeyPODetailID, 1);
    std::vector<INPurchRecord> receipts;
    std::vector<db::Position> at;
    while (ok(f.inpu.acc.TryNext())) {
      receipts.push_back(f.inpu.buf);
      at.push_back(f.inpu.acc.position());
    }
    for (std::size_t i = 0; i < receipts.size(); ++i) {
      f.ini.buf.clear();
      f.ini.buf.ItemID = receipts[i].ItemID.str();
      f.ini.buf.LocationID = receipts[i].LocationID.str();
      f.ini.buf.BinID = receipts[i].BinID.str();
      if (ok(f.ini.acc.TryFetch(f.ini.buf.KeyItemLocBin))) {
        f.ini.buf.QtyOnHand -= rt::Decimal(receipts[i].Quantity);
        if (!ok(f.ini.acc.TryUpdate())) return f.failed(" Saving INItem");
      }
      if (!ok(f.inpu.acc.Reget(at[i])) || !ok(f.inpu.acc.TryDelete())) return f.failed(" Deleting INPurch");
    }
    f.inm.buf.clear();
    f.inm.buf.ItemID = l.ItemID.str();
    if (ok(f.inm.acc.TryFetch(f.inm.buf.KeyItemID))) {
      f.inm.buf.QtyOnHand -= qty;
      if (!ok(f.inm.acc.TryUpdate())) return f.failed(" Saving INMaster");
    }
  }
  f.pods.buf.clear();
  f.pods.buf.DetailID = l.DetailID;
  f.pods.acc.SetRange(f.pods.buf.KeyDetailID, 1);
  std::vector<db::Position> serialRows;
  while (ok(f.pods.acc.TryNext())) serialRows.push_back(f.pods.acc.position());
  for (auto p : serialRows)
    if (!ok(f.pods.acc.Reget(p)) || !ok(f.pods.acc.TryDelete())) return f.failed(" Deleting PODetSer");
  f.pod.buf.clear();
  f.pod.buf.DetailID = l.DetailID;
  if (!ok(f.pod.acc.TryFetch(f.pod.buf.KeyDetailID)) || !ok(f.pod.acc.TryDelete())) return f.failed(" Deleting PODetail");
  return true;
}
}  // namespace

NamedRecords recordsNamed(const POMasterRecord& head, const std::vector<PODetailRecord>& lines) {
  NamedRecords n;
  n.job(head.JobID.str(), "");
  for (const PODetailRecord& l : lines) n.job(l.JobID.str(), l.CostCode.str());
  return n;
}

SaveOutcome savePO(POMasterRecord& head, std::vector<PODetailRecord>& lines, bool isNew, uint32_t proposedNumber,
                   const std::vector<PODetailRecord>* asOpened, const POMasterRecord* headAsOpened, const AsRead* named) {
  SaveOutcome out;
  Files f;
  if (!ok(f.begin())) {
    notify(errorTail(" Saving POMaster"));
    return out;
  }
  // The number: under automatic numbering a new PO that kept the proposed number takes the
  // counter's number now, inside the transaction, so that two stations never share one.
  f.sys.acc.SetFile();
  // read again by its key, which holds the settings row for this transaction on a server, so that
  // another station taking a number waits for this one
  const bool haveSys = ok(f.sys.acc.TryNext()) && ok(f.sys.acc.TryFetch(SystemsRecord::KeyRecordID));
  std::string typed = clip(head.PONumber.str());
  // a number left as it was opened is not checked: the stored one, renumbered meanwhile or not, is kept
  const bool numberTyped = isNew || !headAsOpened || typed != clip(headAsOpened->PONumber.str());
  // a number typed is the one number it is ("02605", "+2605" and "2,605" are PO 2605), or refused
  if (numberTyped) {
    const TypedNumber n = readDocumentNumber(typed, "PO Number");
    if (!n.problem.empty()) {
      f.rollback();
      notify(n.problem, "PO Number", rt::Icon::Exclamation);
      return out;
    }
    head.PONumber = n.text;
    typed = n.text;
  }
  if (isNew && haveSys && f.sys.buf.AutoNumberPOs && proposedNumber && numeric(typed) == long(proposedNumber)) {
    const uint32_t next = firstFreeNumber(std::max<uint32_t>(1, f.sys.buf.NextPONumber), UINT32_MAX - 1,
                                          [&](uint32_t n) { return poNumberGiven(f.pom, std::to_string(n)); });
    if (next != proposedNumber) out.numberChangedFrom = std::to_string(proposedNumber);
    head.PONumber = std::to_string(next);
    f.sys.buf.NextPONumber = next + 1;
    if (!ok(f.sys.acc.TryUpdate())) return f.finish(f.failed(" Saving Systems")), out;
  } else if (numberTyped && poNumberTaken(f.pom, typed, isNew ? 0 : head.POID)) {
    f.rollback();
    notify("Purchase Order Number " + typed + " is already used by another Purchase Order.", "Duplicate PO Number", rt::Icon::Exclamation);
    return out;
  }

  Moves moves;
  std::vector<PODetailRecord> before;
  if (!isNew) {
    if (!f.head(head.POID)) return f.finish(f.failed(" Saving POMaster")), out;
    before = f.lines(head.POID);
    moves.add(before, -1);
    // the header: what the user changed, laid over the header as stored now
    if (headAsOpened) {
      POMasterRecord now = f.pom.buf;
      if (!db::mergeRecord(f.pom.buf.def(), &now, headAsOpened, &head)) {
        db::setError(db::RecordChanged, "POMaster");
        return f.finish(f.failed(" Saving POMaster")), out;
      }
      head = now;
    }
  }
  // Only what the user changed is written: a line left as it was opened keeps what receipts and
  // postings wrote since, and one removed since stays removed; a changed line that someone else
  // changed or removed meanwhile is a conflict.
  if (!isNew && asOpened) {
    auto same = [](PODetailRecord a, const PODetailRecord& b) {
      a.SequenceNo = b.SequenceNo;   // a line only moved is not changed
      db::Buffer<PODetailRecord> x("PODetail");
      static_cast<PODetailRecord&>(x) = a;
      return x.sameAs(b);
    };
    std::set<uint32_t> removedMeanwhile;
    for (auto& l : lines) {
      auto stored = std::find_if(before.begin(), before.end(), [&](auto& b) { return b.DetailID == l.DetailID; });
      auto opened = std::find_if(asOpened->begin(), asOpened->end(), [&](auto& o) { return o.DetailID == l.DetailID; });
      if (!l.DetailID || opened == asOpened->end()) continue;
      if (stored == before.end()) {
        if (!same(l, *opened)) {
          db::setError(db::RecordChanged, "PODetail");
          return f.finish(f.failed(" Saving PODetail")), out;
        }
        removedMeanwhile.insert(l.DetailID);
      } else if (same(l, *opened)) {
        l = *stored;
      } else if (!same(*stored, *opened)) {
        db::setError(db::RecordChanged, "PODetail");
        return f.finish(f.failed(" Saving PODetail")), out;
      }
    }
    std::erase_if(lines, [&](const PODetailRecord& l) { return removedMeanwhile.count(l.DetailID) != 0; });
  }
  // the vendor it names: on file, and the one the form chose (a number given again since names another)
  {
    Local<APVendorRecord> vendor("APVendor");
    f.lastError = namedVendorRefusal(vendor, head.VendorID, named ? *named : AsRead{});
    // so the jobs and budget lines of the PO and its lines
    if (f.lastError.empty()) f.lastError = namedRecordsRefusal(recordsNamed(head, lines), named ? *named : AsRead{});
    if (!f.lastError.empty()) return f.finish(false), out;
  }
  deriveReconciliation(head, lines);
  head.Attachments = !isNew && !attachmentsOf(head.POID).empty() ? 1 : 0;
  // The header
  if (isNew) {
    f.pom.buf.clear();
    static_cast<POMasterRecord&>(f.pom.buf) = head;
    f.pom.buf.POID = 0;
    if (!ok(f.pom.acc.TryPrimeAutoInc())) return f.finish(f.failed(" Autoincrementing POMaster")), out;
    const uint32_t id = f.pom.buf.POID;
    static_cast<POMasterRecord&>(f.pom.buf) = head;
    f.pom.buf.POID = id;
    if (!ok(f.pom.acc.TryInsert())) return f.finish(f.failed(" Saving POMaster")), out;
    head.POID = id;
  } else {
    static_cast<POMasterRecord&>(f.pom.buf) = head;
    if (!ok(f.pom.acc.TryUpdate())) return f.finish(f.failed(" Saving POMaster")), out;
  }
  // The lines: deleted, changed, added
  std::set<uint32_t> kept;
  for (const auto& l : lines)
    if (l.DetailID) kept.insert(l.DetailID);
  for (const auto& b : before)
    if (!kept.count(b.DetailID) && !removeLine(f, b)) return f.finish(false), out;
  // Line order: the stored lines keep the set of sequence numbers they had (gaps and equal numbers
  // too), given out again in the order the list leaves them; a new line numbers after every stored
  // line of the PO.
  auto stored = [&](const PODetailRecord& l) {
    return l.DetailID && std::any_of(before.begin(), before.end(), [&](auto& b) { return b.DetailID == l.DetailID; });
  };
  std::vector<uint32_t> numbers;
  uint32_t top = 0;
  for (const auto& b : before) {
    top = std::max(top, uint32_t(b.SequenceNo));
    if (kept.count(b.DetailID)) numbers.push_back(b.SequenceNo);
  }
  for (const auto& l : lines)
    if (!stored(l)) numbers.push_back(++top);
  std::sort(numbers.begin(), numbers.end());
  std::size_t next = 0;
  for (auto& l : lines) {
    l.POID = head.POID;
    l.SequenceNo = numbers[next++];
    if (stored(l)) {
      if (!f.writeLine(l)) return f.finish(false), out;
      continue;
    }
    f.pod.buf.clear();
    static_cast<PODetailRecord&>(f.pod.buf) = l;
    f.pod.buf.DetailID = 0;
    if (!ok(f.pod.acc.TryPrimeAutoInc())) return f.finish(f.failed(" Autoincrementing PODetail")), out;
    const uint32_t id = f.pod.buf.DetailID;
    static_cast<PODetailRecord&>(f.pod.buf) = l;
    f.pod.buf.DetailID = id;
    if (!ok(f.pod.acc.TryInsert())) return f.finish(f.failed(" Saving PODetail")), out;
    l.DetailID = id;
  }
  moves.add(lines, +1);
  if (!f.apply(moves)) return f.finish(false), out;
  out.ok = f.finish(true);
  return out;
}

bool markFullyReconciled(uint32_t poid) {
  return rework(poid, [](Files&, POMasterRecord& head, std::vector<PODetailRecord>& lines) {
    for (auto& l : lines) l.Reconciliation = 2;
    deriveReconciliation(head, lines);
    head.Reconciled = 2;   // a PO without lines is closed as well
    head.RecTF = 1;
    head.SortVendorID = 0;
    head.SortPONumber = std::string();
    return true;
  });
}

bool canUnreconcile(uint32_t poid) {
  for (const auto& l : linesOf(poid))
    if (rt::Decimal(l.QtyInvoiced) < rt::Decimal(l.QtyOrdered)) return true;
  return false;
}

bool unreconcile(uint32_t poid) {
  return rework(poid, [](Files&, POMasterRecord& head, std::vector<PODetailRecord>& lines) {
    for (auto& l : lines) l.Reconciliation = billedState(l);
    deriveReconciliation(head, lines);
    return true;
  });
}

bool changeLines(uint32_t poid, const std::vector<PODetailRecord>& changed) {
  return rework(poid, [&](Files&, POMasterRecord& head, std::vector<PODetailRecord>& lines) {
    for (auto& l : lines)
      for (const auto& c : changed)
        if (c.DetailID == l.DetailID) l = c;
    deriveReconciliation(head, lines);
    return true;
  });
}

void dropUnnumberedHeader() {
  Local<POMasterRecord> h("POMaster");
  h.acc.Open();
  h.buf.clear();
  h.buf.POID = 0;
  if (ok(h.acc.TryFetch(h.buf.KeyPOID))) h.acc.TryDelete();
}

bool beingReconciled(uint32_t poid) {
  if (!poid) return false;
  for (const char* file : {"APInvB", "APInv"}) {
    Local<APInvRecord> inv(file);
    inv.acc.Open();
    inv.buf.clear();
    inv.buf.POID = poid;
    inv.acc.SetRange(inv.buf.KeyPOID, 1);
    while (ok(inv.acc.TryNext()))
      if (std::string(file) == "APInvB" || inv.buf.FPPosted == 0) return true;
  }
  return false;
}

uint32_t duplicatePO(uint32_t source, const std::string& number, const DuplicateDates& dates) {
  POMasterRecord head;
  if (!readPO(source, head)) return 0;
  std::vector<PODetailRecord> lines = linesOf(source);
  const bool automatic = autoNumbering();
  const uint32_t proposed = proposedPONumber();
  head.POID = 0;
  head.PONumber = number;
  head.PreparedDate = rt::today();
  head.IssueDate = dates.issue;
  head.DeliverAfterDate = dates.deliverAfter;
  head.DeliveryDate = dates.delivery;
  head.DeadlineDate = dates.deadline;
  head.PaidDate = 0;
  head.Attachments = 0;
  for (auto& l : lines) {
    l.DetailID = 0;
    l.QtyThisPackSlip = rt::Decimal();
    l.QtyRcvdNotInvoiced = rt::Decimal();
    l.QtyInvoiced = rt::Decimal();
    l.QtyBackord = rt::Decimal();
    l.AmountInvoiced = rt::Decimal();
    l.Reconciliation = 0;
    l.SerialID = 0;
    l.ReceiptDate = 0;
  }
  if (!savePO(head, lines, true, automatic ? proposed : 0).ok) return 0;
  return head.POID;
}

bool deletePO(uint32_t poid) {
  POMasterRecord h;
  ReadStamp read;
  if (!readRecord("POMaster", POMasterRecord::KeyPOID, [&](auto& b) { b.POID = poid; }, h, &read)) {
    notify(errorTail(" Deleting POMaster"));
    return false;
  }
  return deletePO(h, read);
}

bool deletePO(const POMasterRecord& asRead, ReadStamp read) {
  const uint32_t poid = asRead.POID;
  if (beingReconciled(poid)) {
    POMasterRecord h;
    readPO(poid, h);
    notify("Purchase Order #" + clip(h.PONumber.str()) +
               " is currently being reconciled by an unposted A/P Invoice.  The Purchase Order cannot be deleted until the A/P Invoice is either posted or deleted.",
           "Purchase Order Cannot Be Deleted", rt::Icon::Information);
    return false;
  }
  Files f;
  if (!ok(f.begin())) {
    notify(errorTail(" Deleting POMaster"));
    return false;
  }
  // the PO as it was read: one another station changed or deleted since is refused, nothing deleted
  const POMasterRecord gone = asRead;
  if (!placeAsRead(f.pom.buf, asRead, read) || !ok(f.pom.acc.TryDelete())) {
    if (!changedElsewhere()) return f.finish(f.failed(" Deleting POMaster"));
    f.lastError = writeRefusal(f.pom.buf, " Deleting") + "|Nothing was deleted.";
    return f.finish(false);
  }
  const auto lines = f.lines(poid);
  Moves moves;
  moves.add(lines, -1);
  for (const auto& l : lines)
    if (!removeLine(f, l)) return f.finish(false);
  // Its notes and attachments
  Local<NotesRecord> notes("Notes");
  notes.acc.Open();
  notes.buf.clear();
  notes.buf.EntityID = std::to_string(poid);
  notes.acc.SetRange(notes.buf.KeyEntityID, 1);
  std::vector<db::Position> noteRows;
  while (ok(notes.acc.TryNext()))
    if (clip(notes.buf.FileName.str()) == "POMaster") noteRows.push_back(notes.acc.position());
  for (auto p : noteRows)
    if (!ok(notes.acc.Reget(p)) || !ok(notes.acc.TryDelete())) return f.finish(f.failed(" Deleting Notes"));
  Local<ImagesRecord> images("Images");
  images.acc.Open();
  images.buf.clear();
  images.buf.Type = "POMaster";
  images.buf.NumericID = poid;
  images.acc.SetRange(images.buf.KeyTypeNumericID, 2);
  std::vector<std::pair<db::Position, std::string>> imageRows;
  while (ok(images.acc.TryNext())) imageRows.push_back({images.acc.position(), images.buf.FileName.str()});
  for (auto& [p, file] : imageRows)
    if (!ok(images.acc.Reget(p)) || !ok(images.acc.TryDelete())) return f.finish(f.failed(" Deleting Images"));
  if (!f.finish(f.apply(moves))) return false;
  logPOActivity("Deleted Purchase Order", gone, "Unknown Vendor");   // as the PO lists name it
  // The stored files go once the records are gone for good.
  std::vector<std::string> stored;
  for (auto& row : imageRows) stored.push_back(row.second);
  removeStoredAttachments(stored);
  return true;
}

}  // namespace twkap::po
