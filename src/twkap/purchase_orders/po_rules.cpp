#include "twkap/purchase_orders/po_rules.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "suite/vendor_services/images.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/pst_rates.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"

namespace twkap::po {

namespace {

bool ok(db::Level l) { return l == db::Level::Benign; }
std::string clip(std::string_view s) { return rt::clip(std::string(s)); }

using Moves = CommitmentMoves;

// The files every PO operation writes, with buffers of their own.
struct Files {
  Local<POMasterRecord> pom{"POMaster"};
  Local<PODetailRecord> pod{"PODetail"};
  Local<JCCostRecord> jcc{"JCCost"};
  Local<JCCODRecord> cod{"JCCOD"};
  Local<INMasterRecord> inm{"INMaster"};
  Local<INItemRecord> ini{"INItem"};
  Local<INPurchRecord> inpu{"INPurch"};
  Local<INSerialRecord> ins{"INSerial"};
  Local<PODetSerRecord> pods{"PODetSer"};
  Local<SystemsRecord> sys{"Systems"};
  Files() {
    for (db::AccessBase* a : std::initializer_list<db::AccessBase*>{&pom.acc, &pod.acc, &jcc.acc, &cod.acc, &inm.acc, &ini.acc,
                                                                     &inpu.acc, &ins.acc, &pods.acc, &sys.acc})
      a->Open();
  }
  // The operation's unit of work: taken back on every way out but finish(true).
  std::optional<WorkUnit> work;
  db::Level begin() {
    work.emplace(db::FileList{pom.acc, pod.acc, jcc.acc, cod.acc, inm.acc, ini.acc, inpu.acc, ins.acc, pods.acc, sys.acc});
    return work->ok() ? db::Level::Benign : db::Level::Notify;
  }
  void rollback() {
    if (work) work->rollback();
  }

  // Applies the moves; false at the first failed write (the caller rolls back).
  bool apply(const Moves& m) {
    std::string file;
    return m.apply(file) || failed((" Saving " + file).c_str());
  }

  bool failed(const char* tail) {
    lastError = errorTail(tail);
    return false;
  }
  std::string lastError;

  std::vector<PODetailRecord> lines(uint32_t poid) {
    std::vector<PODetailRecord> out;
    pod.buf.clear();
    pod.buf.POID = poid;
    pod.acc.SetRange(pod.buf.KeyPOID, 1);
    while (ok(pod.acc.TryNext())) out.push_back(pod.buf);
    return out;
  }
  bool head(uint32_t poid) {
    pom.buf.clear();
    pom.buf.POID = poid;
    return ok(pom.acc.TryFetch(pom.buf.KeyPOID));
  }
  bool writeLine(const PODetailRecord& l) {
    pod.buf.clear();
    pod.buf.DetailID = l.DetailID;
    if (!ok(pod.acc.TryFetch(pod.buf.KeyDetailID))) return failed(" Saving PODetail");
    if (pod.buf.sameAs(l)) return true;
    static_cast<PODetailRecord&>(pod.buf) = l;
    return ok(pod.acc.TryUpdate()) || failed(" Saving PODetail");
  }

  // The end of a unit of work: commits, or rolls back and shows why.
  bool finish(bool good) {
    if (good && work && work->commit()) return true;
    if (good) lastError = errorTail(" Saving POMaster");
    rollback();
    notify(lastError.empty() ? errorTail("") : lastError);
    return false;
  }
};

// The line's detail type (stored without trailing blanks).
const std::string& type(const PODetailRecord& l) { return l.DetailType.str(); }

}  // namespace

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

bool readPO(uint32_t poid, POMasterRecord& head) {
  Local<POMasterRecord> pom("POMaster");
  pom.acc.Open();
  pom.buf.clear();
  pom.buf.POID = poid;
  if (!ok(pom.acc.TryFetch(pom.buf.KeyPOID))) return false;
  head = pom.buf;
  return true;
}

bool autoNumbering() {
  Local<SystemsRecord> sys("Systems");
  sys.acc.Open();
  sys.acc.SetFile();
  return ok(sys.acc.TryNext()) && sys.buf.AutoNumberPOs != 0;
}

uint32_t proposedPONumber() {
  Local<SystemsRecord> sys("Systems");
  sys.acc.Open();
  sys.acc.SetFile();
  if (!ok(sys.acc.TryNext())) return 1;
  return std::max<uint32_t>(1, sys.buf.NextPONumber);
}

namespace {

bool numberTaken(Files& f, const std::string& number, uint32_t except) {
  f.pom.buf.clear();
  f.pom.buf.PONumber = number;
  f.pom.acc.SetRange(f.pom.buf.KeyPONumber, 1);
  while (ok(f.pom.acc.TryNext()))
    if (f.pom.buf.POID != except) return true;
  return false;
}

long numeric(const std::string& s) {
  const std::string t = clip(s);
  if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
  return std::stol(t);
}

}  // namespace

namespace {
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

SaveOutcome savePO(POMasterRecord& head, std::vector<PODetailRecord>& lines, bool isNew, uint32_t proposedNumber,
                   const std::vector<PODetailRecord>* asOpened) {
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
  const std::string typed = clip(head.PONumber.str());
  if (isNew && haveSys && f.sys.buf.AutoNumberPOs && proposedNumber && numeric(typed) == long(proposedNumber)) {
    uint32_t next = std::max<uint32_t>(1, f.sys.buf.NextPONumber);
    while (numberTaken(f, std::to_string(next), 0)) ++next;
    if (next != proposedNumber) out.numberChangedFrom = std::to_string(proposedNumber);
    head.PONumber = std::to_string(next);
    f.sys.buf.NextPONumber = next + 1;
    if (!ok(f.sys.acc.TryUpdate())) return f.finish(f.failed(" Saving Systems")), out;
  } else if (numberTaken(f, typed, isNew ? 0 : head.POID)) {
    f.rollback();
    notify("Purchase Order Number " + typed + " is already used by another Purchase Order.", "Duplicate PO Number", rt::Icon::Exclamation);
    return out;
  }

  Moves moves;
  std::vector<PODetailRecord> before;
  if (!isNew) {
    if (!f.head(head.POID)) return f.finish(f.failed(" Saving POMaster")), out;
    before = f.lines(head.POID);
    moves.add(before, f.pom.buf.Reconciled, -1);
  }
  // Only what the user changed is written: a line left as it was opened keeps what receipts and
  // postings wrote since; a changed line that someone else changed meanwhile is a conflict.
  if (!isNew && asOpened) {
    auto same = [](PODetailRecord a, const PODetailRecord& b) {
      a.SequenceNo = b.SequenceNo;   // a line only moved is not changed
      db::Buffer<PODetailRecord> x("PODetail");
      static_cast<PODetailRecord&>(x) = a;
      return x.sameAs(b);
    };
    for (auto& l : lines) {
      auto stored = std::find_if(before.begin(), before.end(), [&](auto& b) { return b.DetailID == l.DetailID; });
      auto opened = std::find_if(asOpened->begin(), asOpened->end(), [&](auto& o) { return o.DetailID == l.DetailID; });
      if (!l.DetailID || stored == before.end() || opened == asOpened->end()) continue;
      if (same(l, *opened)) {
        l = *stored;
      } else if (!same(*stored, *opened)) {
        db::setError(db::RecordChanged, "PODetail");
        return f.finish(f.failed(" Saving PODetail")), out;
      }
    }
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
  uint32_t seq = 0;
  for (auto& l : lines) {
    l.POID = head.POID;
    l.SequenceNo = ++seq;
    if (l.DetailID && kept.count(l.DetailID) && std::any_of(before.begin(), before.end(), [&](auto& b) { return b.DetailID == l.DetailID; })) {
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
  moves.add(lines, head.Reconciled, +1);
  if (!f.apply(moves)) return f.finish(false), out;
  out.ok = f.finish(true);
  return out;
}

namespace {

// Reads a PO and its lines, lets `change` alter them, and writes the lines that changed, the header
// and the moves of the running figures in one unit of work.
template <class F>
bool rework(uint32_t poid, F change) {
  Files f;
  if (!ok(f.begin())) {
    notify(errorTail(" Saving POMaster"));
    return false;
  }
  if (!f.head(poid)) return f.finish(f.failed(" Saving POMaster"));
  POMasterRecord head = f.pom.buf;
  std::vector<PODetailRecord> lines = f.lines(poid);
  Moves moves;
  moves.add(lines, head.Reconciled, -1);
  if (!change(f, head, lines)) {
    f.rollback();
    if (!f.lastError.empty()) notify(f.lastError);
    return false;
  }
  for (const auto& l : lines)
    if (!f.writeLine(l)) return f.finish(false);
  if (!f.head(poid)) return f.finish(f.failed(" Saving POMaster"));
  static_cast<POMasterRecord&>(f.pom.buf) = head;
  if (!ok(f.pom.acc.TryUpdate())) return f.finish(f.failed(" Saving POMaster"));
  moves.add(lines, head.Reconciled, +1);
  return f.finish(f.apply(moves));
}

}  // namespace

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
  if (!f.head(poid)) return f.finish(f.failed(" Deleting POMaster"));
  const uint8_t reconciled = f.pom.buf.Reconciled;
  const POMasterRecord gone = f.pom.buf;
  if (!ok(f.pom.acc.TryDelete())) return f.finish(f.failed(" Deleting POMaster"));
  const auto lines = f.lines(poid);
  Moves moves;
  moves.add(lines, reconciled, -1);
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

namespace {
// Stock of a line taken back out (a packing slip's quantity lowered): from its receipts, the latest
// first, and from the bins they were put into; the item's on-hand and received quantities follow.
bool takeBack(Files& f, const PODetailRecord& l, const rt::Decimal& stock) {
  f.inpu.buf.clear();
  f.inpu.buf.PODetailID = l.DetailID;
  f.inpu.acc.SetRange(f.inpu.buf.KeyPODetailID, 1);
  std::vector<std::pair<db::Position, INPurchRecord>> receipts;
  while (ok(f.inpu.acc.TryNext()))
    if (f.inpu.buf.SerialID == 0) receipts.push_back({f.inpu.acc.position(), f.inpu.buf});
  rt::Decimal left = stock;
  for (auto it = receipts.rbegin(); it != receipts.rend() && left.sign() > 0; ++it) {
    const rt::Decimal had = it->second.Quantity;
    const rt::Decimal take = had < left ? had : left;
    left -= take;
    f.ini.buf.clear();
    f.ini.buf.ItemID = it->second.ItemID.str();
    f.ini.buf.LocationID = it->second.LocationID.str();
    f.ini.buf.BinID = it->second.BinID.str();
    if (ok(f.ini.acc.TryFetch(f.ini.buf.KeyItemLocBin))) {
      f.ini.buf.QtyOnHand -= take;
      if (!ok(f.ini.acc.TryUpdate())) return f.failed(" Saving INItem");
    }
    if (!ok(f.inpu.acc.Reget(it->first))) return f.failed(" Saving INPurch");
    if (take == had) {
      if (!ok(f.inpu.acc.TryDelete())) return f.failed(" Deleting INPurch");
      continue;
    }
    const rt::Decimal cost = f.inpu.buf.Cost;
    f.inpu.buf.Quantity = had - take;
    f.inpu.buf.Cost = (cost * (had - take) / had).rounded(4);
    if (!ok(f.inpu.acc.TryUpdate())) return f.failed(" Saving INPurch");
  }
  f.inm.buf.clear();
  f.inm.buf.ItemID = l.ItemID.str();
  if (ok(f.inm.acc.TryFetch(f.inm.buf.KeyItemID))) {
    f.inm.buf.QtyOnHand -= stock;
    f.inm.buf.QtyReceived -= stock;
    if (!ok(f.inm.acc.TryUpdate())) return f.failed(" Saving INMaster");
  }
  return true;
}
}  // namespace

bool receiveLine(uint32_t detailID, const rt::Decimal& quantity, const std::string& location, const std::string& bin,
                 const std::vector<std::string>& serials) {
  if (quantity.isZero()) return true;
  Local<PODetailRecord> probe("PODetail");
  probe.acc.Open();
  probe.buf.clear();
  probe.buf.DetailID = detailID;
  if (!ok(probe.acc.TryFetch(probe.buf.KeyDetailID))) {
    notify(errorTail(" Saving PODetail"));
    return false;
  }
  const PODetailRecord line = probe.buf;
  const bool back = quantity.sign() < 0;   // a packing slip lowered: stock taken back
  if (back && rt::Decimal(line.QtyRcvdNotInvoiced) + quantity < rt::Decimal()) {
    notify("The quantity received cannot be less than zero.", "Invalid Quantity", rt::Icon::Exclamation);
    return false;
  }
  const rt::Decimal total = quantity + rt::Decimal(line.QtyRcvdNotInvoiced) + rt::Decimal(line.QtyInvoiced);
  if (!back && total > rt::Decimal(line.QtyOrdered)) {
    notify("The total reconciled quantity is more than the ordered quantity.", "PO Over Reconciled", rt::Icon::Exclamation);
    return false;
  }
  const bool inventory = type(line) == "Inventory";
  INMasterRecord item;
  if (inventory) {
    Local<INMasterRecord> inm("INMaster");
    inm.acc.Open();
    inm.buf.clear();
    inm.buf.ItemID = line.ItemID.str();
    if (ok(inm.acc.TryFetch(inm.buf.KeyItemID))) item = inm.buf;
  }
  const bool serialized = inventory && item.Serialized != 0;
  if (serialized && back) {
    notify("Serial-numbered units already received cannot be taken back on the packing slip.", "Serial Numbers", rt::Icon::Exclamation);
    return false;
  }
  if (serialized) {
    const std::string n = quantity.toPlainString();
    if (quantity.scale() > 0 && !(quantity.truncated(0) == quantity)) {
      notify("Serial-numbered items are received in whole units.", "Serial Numbers", rt::Icon::Exclamation);
      return false;
    }
    const long units = quantity.toLongLong();
    if (long(serials.size()) > units) {
      notify("You must supply only one serial number for each of the " + n + " units received.", "Too Many Serial Numbers", rt::Icon::Exclamation);
      return false;
    }
    if (long(serials.size()) < units) {
      notify(units == 1 ? std::string("You must supply a serial number for serialized inventory.")
                        : "You must supply one serial number for each of the " + n + " units received.",
             units == 1 ? "No Serial Number" : "Not Enough Serial Numbers", rt::Icon::Exclamation);
      return false;
    }
  }
  return rework(line.POID, [&](Files& f, POMasterRecord& head, std::vector<PODetailRecord>& lines) {
    auto it = std::find_if(lines.begin(), lines.end(), [&](auto& l) { return l.DetailID == detailID; });
    if (it == lines.end()) return false;
    PODetailRecord& l = *it;
    // what the line had taken (received or billed) before: its pieces convert to stock as a running total
    const rt::Decimal taken = rt::Decimal(l.QtyRcvdNotInvoiced) + rt::Decimal(l.QtyInvoiced);
    l.QtyRcvdNotInvoiced = rt::Decimal(l.QtyRcvdNotInvoiced) + quantity;
    if (!back) l.ReceiptDate = rt::today();
    if (!inventory) {
      deriveReconciliation(head, lines);
      return true;
    }
    if (back) {
      if (!takeBack(f, l, stockUnits(l, taken + quantity, -quantity))) return false;
      deriveReconciliation(head, lines);
      return true;
    }
    const std::string loc = location.empty() ? clip(item.DefaultLocation.str()) : location;
    const std::string binID = bin.empty() ? clip(item.DefaultBin.str()) : bin;
    l.LocationID = loc;
    l.BinID = binID;
    const rt::Decimal stock = stockUnits(l, taken, quantity);
    // Serial numbers belong to this item: the same number on another item is another serial.
    std::vector<uint32_t> serialIDs;
    for (const auto& s : serials) {
      f.ins.buf.clear();
      f.ins.buf.SerialNo = s;
      f.ins.buf.ItemID = l.ItemID.str();
      uint32_t id = 0;
      if (ok(f.ins.acc.TryFetch(f.ins.buf.KeyItemSerialNo))) {
        id = f.ins.buf.SerialID;
      } else {
        f.ins.buf.clear();
        if (!ok(f.ins.acc.TryPrimeAutoInc())) return f.failed(" Autoincrementing INSerial");
        id = f.ins.buf.SerialID;
        f.ins.buf.SerialNo = s;
        f.ins.buf.ItemID = l.ItemID.str();
        if (!ok(f.ins.acc.TryInsert())) return f.failed(" Inserting INSerial");
      }
      serialIDs.push_back(id);
      f.pods.buf.clear();
      if (!ok(f.pods.acc.TryPrimeAutoInc())) return f.failed(" Autoincrementing PODetSer");
      f.pods.buf.DetailID = l.DetailID;
      f.pods.buf.SerialID = id;
      f.pods.buf.SerialNo = s;
      if (!ok(f.pods.acc.TryInsert())) return f.failed(" Saving PODetSer");
    }
    if (serialIDs.size() == 1) l.SerialID = serialIDs.front();
    // Stock at the location and bin: a new bin starts from nothing.
    f.ini.buf.clear();
    f.ini.buf.ItemID = l.ItemID.str();
    f.ini.buf.LocationID = loc;
    f.ini.buf.BinID = binID;
    if (ok(f.ini.acc.TryFetch(f.ini.buf.KeyItemLocBin))) {
      f.ini.buf.QtyOnHand += stock;
      if (!ok(f.ini.acc.TryUpdate())) return f.failed(" Saving INItem");
    } else {
      f.ini.buf.clear();
      if (!ok(f.ini.acc.TryPrimeAutoInc())) return f.failed(" Autoincrementing INItem");
      f.ini.buf.ItemID = l.ItemID.str();
      f.ini.buf.LocationID = loc;
      f.ini.buf.BinID = binID;
      f.ini.buf.QtyOnHand = stock;
      if (!ok(f.ini.acc.TryInsert())) return f.failed(" Inserting INItem");
    }
    f.inm.buf.clear();
    f.inm.buf.ItemID = l.ItemID.str();
    if (ok(f.inm.acc.TryFetch(f.inm.buf.KeyItemID))) {
      f.inm.buf.QtyOnHand += stock;
      f.inm.buf.QtyReceived += stock;
      if (!ok(f.inm.acc.TryUpdate())) return f.failed(" Saving INMaster");
    }
    // One receipt record per receiving (per serial for serial-numbered stock).
    const std::size_t records = serialIDs.empty() ? 1 : serialIDs.size();
    for (std::size_t i = 0; i < records; ++i) {
      f.inpu.buf.clear();
      if (!ok(f.inpu.acc.TryPrimeAutoInc())) return f.failed(" Autoincrementing INPurch");
      f.inpu.buf.PODetailID = l.DetailID;
      f.inpu.buf.ItemID = l.ItemID.str();
      f.inpu.buf.LocationID = loc;
      f.inpu.buf.BinID = binID;
      f.inpu.buf.Quantity = serialIDs.empty() ? stock : (stock / rt::Decimal(long(records))).rounded(4);
      f.inpu.buf.SerialID = serialIDs.empty() ? 0 : serialIDs[i];
      f.inpu.buf.UnitName = item.UnitName.str();
      f.inpu.buf.UnitPrice = l.UnitPrice;
      // what the units received cost at the line's price
      const rt::Decimal units = serialIDs.empty() ? quantity : rt::Decimal(1);
      f.inpu.buf.Cost = (rt::Decimal::fromDouble(l.UnitPrice, 6) * units).rounded(4);
      if (!ok(f.inpu.acc.TryInsert())) return f.failed(" Inserting INPurch");
    }
    deriveReconciliation(head, lines);
    return true;
  });
}

rt::Decimal packingSlipTotal(const POMasterRecord& head, const rt::Decimal& subtotal) {
  // as the PO's totals are made: the tax and freight, or in Canada GST and PST
  if (readCompanySettings().CanadaMode) return subtotal + rt::Decimal(head.DiscountAmount) + rt::Decimal(head.OtherCharges);
  return subtotal + rt::Decimal(head.TaxAmount) + rt::Decimal(head.FreightAmount);
}

bool savePackingSlipTotals(uint32_t poid) {
  return rework(poid, [](Files&, POMasterRecord& head, std::vector<PODetailRecord>& lines) {
    rt::Decimal subtotal;
    for (const auto& l : lines)
      if (!l.TextFlag) subtotal += rt::Decimal(l.TotalAmount);
    head.POAmount = packingSlipTotal(head, subtotal);
    head.PreTaxAmount = subtotal;
    return true;
  });
}

RebuildResult rebuildCommitted(const std::function<void(int)>& progress) {
  RebuildResult r;
  Files f;
  if (!ok(f.begin())) {
    notify(errorTail(" Saving JCCost Record"));
    return r;
  }
  // What the open lines say, gathered in one pass over the lines in file order.
  std::unordered_map<uint32_t, uint8_t> reconciled;
  std::unordered_map<uint32_t, std::pair<rt::Decimal, rt::Decimal>> totals;
  reconciled.reserve(std::size_t(std::max(0L, f.pom.acc.Records())));
  totals.reserve(reconciled.bucket_count());
  // the headers once: their state, and where and what their reconciled totals are now
  struct Head {
    db::Position at;
    rt::Decimal quantity, amount;
  };
  std::vector<std::pair<uint32_t, Head>> stored;
  f.pom.acc.SetFile();
  while (ok(f.pom.acc.TryNext())) {
    reconciled[f.pom.buf.POID] = f.pom.buf.Reconciled;
    stored.push_back({f.pom.buf.POID, {f.pom.acc.position(), f.pom.buf.QuantityReconciled, f.pom.buf.AmountReconciled}});
  }
  Moves want;
  const long all = std::max(1L, f.pod.acc.Records());
  f.pod.acc.SetFile();
  while (ok(f.pod.acc.TryNext())) {
    const auto it = reconciled.find(f.pod.buf.POID);
    if (it == reconciled.end()) continue;   // a line without its PO holds nothing
    want.add(commitmentOf(f.pod.buf, it->second), +1);
    auto& t = totals[f.pod.buf.POID];
    t.first += rt::Decimal(f.pod.buf.QtyInvoiced);
    t.second += rt::Decimal(f.pod.buf.AmountInvoiced);
    if (progress && ++r.lines % 10000 == 0) progress(int(std::min(99L, r.lines * 100 / all)));
  }
  // Every figure set to what the lines say; records already right are not written.
  f.jcc.acc.SetFile();
  std::vector<std::pair<db::Position, std::pair<rt::Decimal, rt::Decimal>>> jobs;
  while (ok(f.jcc.acc.TryNext())) {
    auto w = want.jobs.find({clip(f.jcc.buf.JobID.str()), clip(f.jcc.buf.EntryMask.str())});
    std::pair<rt::Decimal, rt::Decimal> v;
    if (w != want.jobs.end()) {
      v = w->second;
      want.jobs.erase(w);   // the first budget line of a job and cost code holds it, as the upkeep does
    }
    if (!(rt::Decimal(f.jcc.buf.CommittedCost) == v.first) || !(rt::Decimal(f.jcc.buf.COCommittedCost) == v.second))
      jobs.push_back({f.jcc.acc.position(), v});
  }
  for (auto& [p, v] : jobs) {
    if (!ok(f.jcc.acc.Reget(p))) return f.finish(f.failed(" Saving JCCost Record")), r;
    f.jcc.buf.CommittedCost = v.first;
    f.jcc.buf.COCommittedCost = v.second;
    if (!ok(f.jcc.acc.TryUpdate())) return f.finish(f.failed(" Saving JCCost Record")), r;
  }
  std::vector<std::pair<db::Position, rt::Decimal>> cods;
  f.cod.acc.SetFile();
  while (ok(f.cod.acc.TryNext())) {
    auto w = want.changeOrders.find(f.cod.buf.CODID);
    const rt::Decimal v = w == want.changeOrders.end() ? rt::Decimal() : w->second;
    if (!(rt::Decimal(f.cod.buf.CommittedCost) == v)) cods.push_back({f.cod.acc.position(), v});
  }
  for (auto& [p, v] : cods) {
    if (!ok(f.cod.acc.Reget(p))) return f.finish(f.failed(" Saving JCCOD Record")), r;
    f.cod.buf.CommittedCost = v;
    if (!ok(f.cod.acc.TryUpdate())) return f.finish(f.failed(" Saving JCCOD Record")), r;
  }
  std::vector<std::pair<db::Position, rt::Decimal>> items;
  f.inm.acc.SetFile();
  while (ok(f.inm.acc.TryNext())) {
    auto w = want.items.find(clip(f.inm.buf.ItemID.str()));
    const rt::Decimal v = w == want.items.end() ? rt::Decimal() : w->second;
    if (!(rt::Decimal(f.inm.buf.QtyOnOrder) == v)) items.push_back({f.inm.acc.position(), v});
  }
  for (auto& [p, v] : items) {
    if (!ok(f.inm.acc.Reget(p))) return f.finish(f.failed(" Saving INMaster")), r;
    f.inm.buf.QtyOnOrder = v;
    if (!ok(f.inm.acc.TryUpdate())) return f.finish(f.failed(" Saving INMaster")), r;
  }
  std::vector<std::pair<db::Position, std::pair<rt::Decimal, rt::Decimal>>> heads;
  for (const auto& [id, h] : stored) {
    const auto t = totals[id];
    if (!(h.quantity == t.first.rounded(2)) || !(h.amount == t.second.rounded(2))) heads.push_back({h.at, t});
  }
  for (auto& [p, t] : heads) {
    if (!ok(f.pom.acc.Reget(p))) return f.finish(f.failed(" Saving POMaster")), r;
    f.pom.buf.QuantityReconciled = t.first.rounded(2);
    f.pom.buf.AmountReconciled = t.second.rounded(2);
    if (!ok(f.pom.acc.TryUpdate())) return f.finish(f.failed(" Saving POMaster")), r;
  }
  r.ok = f.finish(true);
  if (progress) progress(100);
  return r;
}

std::vector<ReconcilingInvoice> invoicesOf(uint32_t poid) {
  std::vector<ReconcilingInvoice> out;
  Local<APInvRecord> inv("APInv");
  inv.acc.Open();
  inv.buf.clear();
  inv.buf.POID = poid;
  inv.acc.SetRange(inv.buf.KeyPOID, 1);
  Local<APDetailRecord> det("APDetail");
  det.acc.Open();
  while (poid && ok(inv.acc.TryNext())) {
    ReconcilingInvoice r{inv.buf, {}, {}};
    det.buf.clear();
    det.buf.InvoiceID = inv.buf.InvoiceID;
    det.acc.SetRange(det.buf.KeyInvoiceID, 1);
    while (ok(det.acc.TryNext())) {
      r.quantity += rt::Decimal(det.buf.Quantity);
      r.amount += rt::Decimal(det.buf.Amount);
    }
    r.quantity = r.quantity.rounded(2);
    out.push_back(r);
  }
  return out;
}

LineShown lineShown(const PODetailRecord& line) {
  if (line.TextFlag) {
    const std::string t = rt::clip(line.Text.str());
    return {"Text", t.size() <= 30 ? t : t.substr(0, 27) + "..."};
  }
  return {rt::clip(line.ItemID.str()).substr(0, 15), rt::clip(line.Description.str()).substr(0, 30)};
}

std::vector<ImagesRecord> attachmentsOf(uint32_t poid) {
  std::vector<ImagesRecord> out;
  Local<ImagesRecord> img("Images");
  img.acc.Open();
  img.buf.clear();
  img.buf.Type = "POMaster";
  img.buf.NumericID = poid;
  img.acc.SetRange(img.buf.KeyTypeNumericID, 2);
  while (poid && ok(img.acc.TryNext())) out.push_back(img.buf);
  return out;
}

std::vector<NotesRecord> notesOf(uint32_t poid) {
  std::vector<NotesRecord> out;
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  n.buf.clear();
  n.buf.EntityID = std::to_string(poid);
  n.acc.SetRange(n.buf.KeyEntityID, 1);
  while (poid && ok(n.acc.TryNext()))
    if (clip(n.buf.FileName.str()) == "POMaster") out.push_back(n.buf);
  return out;
}

bool addPONote(uint32_t poid, const std::string& heading, const std::string& text) {
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  if (!ok(n.acc.PrimeRecord())) {
    notify(errorTail(" Adding Note"));
    return false;
  }
  n.buf.FileName = "POMaster";
  n.buf.EntityID = std::to_string(poid);
  n.buf.Date = rt::today();
  n.buf.Heading = heading;
  n.buf.Note = text;
  n.buf.UserID = UserID.str();
  if (!ok(n.acc.TryInsert())) {
    notify(errorTail(" Adding Note"));
    return false;
  }
  return true;
}

bool deletePONote(uint32_t recordId) {
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  n.buf.clear();
  n.buf.RecordID = recordId;
  if (!ok(n.acc.TryFetch(n.buf.KeyRecordID)) || clip(n.buf.FileName.str()) != "POMaster") return false;
  if (!ok(n.acc.TryDelete())) {
    notify(errorTail(" Deleting Notes"));
    return false;
  }
  return true;
}

bool changePONote(uint32_t recordId, const std::string& heading, const std::string& text) {
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  n.buf.clear();
  n.buf.RecordID = recordId;
  if (!ok(n.acc.TryFetch(n.buf.KeyRecordID)) || clip(n.buf.FileName.str()) != "POMaster") return false;
  n.buf.Heading = heading;
  n.buf.Note = text;
  if (!ok(n.acc.TryUpdate())) {
    notify(errorTail(" Saving Notes"));
    return false;
  }
  return true;
}

void logPOActivity(const std::string& what, const POMasterRecord& head, const std::string& missingVendor) {
  std::string text = what;
  if (!clip(head.PONumber.str()).empty()) text += " #" + clip(head.PONumber.str());
  Local<APVendorRecord> v("APVendor");
  v.acc.Open();
  v.buf.clear();
  v.buf.VendorID = head.VendorID;
  const std::string name = ok(v.acc.TryFetch(v.buf.KeyVendorID)) ? clip(v.buf.VendorName.str()) : missingVendor;
  text += " for Vendor (" + std::to_string(head.VendorID) + ") " + name;
  logUserActivity(GLO.LogUserActivity, UserID.str(), "PO Enter Purchase Orders", rt::cutChars(text, 100));
}

rt::Decimal pstRate(const std::string& province) {
  if (!isPSTProvince(clip(province))) return rt::Decimal();
  return pstPercent(clip(province)).value_or(rt::Decimal());
}

Totals totalsOf(const POMasterRecord& head, const std::vector<PODetailRecord>& lines, bool canada, double gstRate) {
  Totals t;
  rt::Decimal taxable, gst, pst;
  for (const auto& l : lines) {
    if (l.TextFlag) continue;
    const rt::Decimal amount = l.TotalAmount;
    t.preTax += amount;
    if (l.Taxable == 1) taxable += amount;
    if (l.Taxable == 1 || l.Taxable == 2) gst += amount;
    if (l.Taxable == 1 || l.Taxable == 3) pst += amount;
  }
  if (canada) {
    t.gst = (rt::Decimal::fromDouble(gstRate, 4) * gst / rt::Decimal(100)).rounded(2);
    t.pst = (pstRate(head.CheckNo.str()) * pst / rt::Decimal(100)).rounded(2);
    t.total = t.preTax + t.gst + t.pst;
  } else {
    // The rate at its full precision (10 places). A tax amount typed by the user is kept as typed
    // while the rate still gives it back within what the rate's ten places can hold (half of its
    // last place on these lines, and half a cent): at a large amount those places alone would not
    // give the typed cents back. Changed lines or another rate move the tax further: it follows
    // the rate again.
    const rt::Decimal rate = rt::Decimal::fromDouble(head.TaxRate, 10);
    const rt::Decimal typed = head.TaxAmount;
    t.tax = (rate * taxable / rt::Decimal(100)).rounded(2);
    const rt::Decimal slack = taxable * rt::Decimal::fromScaled(5, 13) + rt::Decimal::fromScaled(5, 3);
    const rt::Decimal gap = t.tax > typed ? t.tax - typed : typed - t.tax;
    if (!typed.isZero() && !taxable.isZero() && gap <= slack) t.tax = typed;
    t.total = t.preTax + t.tax + rt::Decimal(head.FreightAmount);
  }
  t.taxableSubtotal = taxable;
  return t;
}

void applyTotals(POMasterRecord& head, const Totals& t, bool canada) {
  head.PreTaxAmount = t.preTax;
  head.TaxAmount = canada ? rt::Decimal() : t.tax;
  head.DiscountAmount = canada ? t.gst : rt::Decimal();
  head.OtherCharges = canada ? t.pst : rt::Decimal();
  head.POAmount = t.total;
}

std::string poAttachmentCaption(const std::string& path, const std::string& captionSetting, const std::string& poNumber,
                                uint32_t vendor, const std::string& vendorName) {
  if (rt::clip(captionSetting) == "F") return fileNamePart(path);
  std::string c = "Purchase Order";
  if (!rt::clip(poNumber).empty()) c += " #" + rt::clip(poNumber);
  c += " from Vendor (" + std::to_string(vendor) + ") " + rt::clip(vendorName);
  return rt::cutChars(c, 50);
}

}  // namespace twkap::po
