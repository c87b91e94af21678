/*
 * Selects the POs and lines that a saved listing format asks for, builds the printable rows with
 * their open amounts, and words the limits for the report. The upper part keeps those formats
 * through saved_formats, filling in defaults and the picked lists. selectListing and
 * listingLimitLines both start from listingAsOffered, so the printed limits follow the same job
 * rules as the selection. The selection walks POMaster once, tests a PO before its lines, gathers
 * reconciliations along the way, then sorts and totals. Lines and reconciliations lie in flat
 * vectors tied to their PO or line by id, which the lookups on Listing search.
 */
#include "twkap/purchase_orders/printing/po_listing_rules.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/purchase_orders/printing/po_print_records.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/saved_formats.h"
#include "twkap/shared/tax_mode.h"

namespace twkap::po_print {

namespace {

// Fields are clipped before they are compared or joined, so padding around a stored value neither
// breaks a match nor shows in the print.
std::string clipped(std::string_view s) { return rt::clip(s); }
// The form in which jobs, cost codes and equipment are compared. Both sides of a comparison need
// it, or a lower-case id would fall outside its range.
std::string upper(std::string_view s) { return rt::upper(rt::clip(s)); }

// The listing's formats share POLimits with the "Generate POs" record, which is never one of them;
// a locked format keeps its owner.
Cents money(const rt::Decimal& d) { return cents(d); }

}  // namespace

// ---- saved formats -------------------------------------------------------------------------------

const saved_formats::Family kListingFormats{kListingLimitFile, kListingFamily, kListingCaption, true, true, true};

// The four list names are the keys under which saveListingFormat stores the picks; a name changed
// in one place only would make the saved picks read back as none.
ListingLists readListingLists(uint32_t limitId) {
  const saved_formats::PickedLists p = saved_formats::readPicked(kListingFormats, limitId);
  ListingLists out;
  out.pos = p.numbers("PONumber");
  out.vendors = p.numbers("VendorID");
  out.jobs = p.texts("JobID");
  out.costCodes = p.texts("CostCode");
  return out;
}

// The starting values admit all three reconciled states and, with SelectedRef 3, both jobs and
// non-jobs. SortDetail W asks for whole POs. DateLimitType is only a preset here, since the date
// limit applies when SelectedDates is 1.
void primeListingFormat(POLimitsRecord& f) {
  f.Report = kListingFamily;
  f.Unreconciled = f.PartiallyReconciled = f.FullyReconciled = 1;
  f.Sequence = "P";
  f.DateLimitType = "I";
  f.SelectedRef = 3;
  f.SortDetail = "W";
  f.UserID = UserID.str();
}

// primeListingFormat goes along as a callback, so the starting values stay in one place.
void loadListingDefaults(POLimitsRecord& f) { saved_formats::loadDefaults(f, primeListingFormat); }

// Fills only what is blank or zero and leaves the other choices alone. SelectedRef 0 becomes 3,
// the value that neither the jobs-only test (1) nor the non-jobs test (2) catches.
void fixListingFormat(POLimitsRecord& f) {
  if (f.SelectedRef == 0) f.SelectedRef = 3;
  if (clipped(f.SortDetail.str()).empty()) f.SortDetail = "W";
  if (clipped(f.Orientation.str()).empty()) f.Orientation = "P";
  if (clipped(f.UserID.str()).empty()) f.UserID = UserID.str();
}

bool listingLockedAgainstMe(const POLimitsRecord& f) { return saved_formats::lockedAgainstMe(kListingFormats, f); }

std::string listingLockedText(const POLimitsRecord& f) { return saved_formats::lockedText(f); }

// Report is set on the caller's record before the save, so the format is filed under the listing's
// family whatever the record held. Null lists are passed on as a null pointer, which is not the
// same as passing four empty lists.
bool saveListingFormat(POLimitsRecord& f, const ListingLists* lists, std::string& error) {
  f.Report = kListingFamily;
  if (!lists) return saved_formats::save(kListingFormats, f, nullptr, error);
  // Picked jobs and cost codes are stored in upper case, the form in which the selection compares
  // them.
  auto upperAll = [](const std::vector<std::string>& v) {
    std::vector<std::string> out;
    for (const auto& s : v) out.push_back(rt::upper(s));
    return out;
  };
  saved_formats::PickedLists p;
  p.setNumbers("PONumber", lists->pos);
  p.setNumbers("VendorID", lists->vendors);
  p.setTexts("JobID", upperAll(lists->jobs));
  p.setTexts("CostCode", upperAll(lists->costCodes));
  return saved_formats::save(kListingFormats, f, &p, error);
}

bool deleteListingFormat(uint32_t limitId, std::string& error) {
  return saved_formats::remove<POLimitsRecord>(kListingFormats, limitId, error);
}

uint32_t copyListingFormat(uint32_t limitId, std::string& error) {
  return saved_formats::copy<POLimitsRecord>(kListingFormats, limitId, error);
}

Favourite addListingFavourite(const POLimitsRecord& f, std::string& error) {
  return saved_formats::addFavourite(kListingFormats, f.LimitID, f.ReportTitle.str(), error);
}

// Turns the stored letter into the caption shown. Position i in the letters matches kDateChoices[i
// + 1], because choice 0 stands for no date limit: E is at position 2 and gives choice 3. An
// unknown or blank letter also gives choice 0.
std::string dateChoiceOf(const POLimitsRecord& f) {
  if (f.SelectedDates == 0) return kDateChoices[0];
  const std::string t = clipped(f.DateLimitType.str());
  const char* letters = "IAEDP";
  for (int i = 0; i < 5; ++i)
    if (t.size() == 1 && t[0] == letters[i]) return kDateChoices[i + 1];
  return kDateChoices[0];
}

// The reverse of dateChoiceOf, here with the letters at the same index as their choice. A caption
// that matches none clears both the letter and SelectedDates. A new date type needs its letter in
// both functions, in selectListing and in listingLimitLines.
void setDateChoice(POLimitsRecord& f, const std::string& choice) {
  const char* letters[] = {"", "I", "A", "E", "D", "P"};
  std::string letter;
  for (int i = 1; i < 6; ++i)
    if (choice == kDateChoices[i]) letter = letters[i];
  f.DateLimitType = letter;
  f.SelectedDates = letter.empty() ? 0 : 1;
}

// ---- the listing ---------------------------------------------------------------------------------

std::string poSortKey(const std::string& number) {
  // Pads a PO number to a key of 15 characters that compares as text in number order. "95" becomes
  // thirteen zeros and 95, "120" twelve zeros and 120, so 95 comes first. A number with any other
  // character gets a leading A and is padded to 14 behind it, which puts it after the all-digit
  // ones.
  const std::string n = clipped(number);
  const bool numeric = !n.empty() && std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isdigit(c); });
  // The length test must come before the subtraction: both are unsigned, and a number longer than
  // 15 would wrap to a huge count of zeros.
  if (numeric) return n.size() >= 15 ? n : std::string(15 - n.size(), '0') + n;
  if (n.size() >= 14) return "A" + n;
  return "A" + std::string(14 - n.size(), '0') + n;
}

// The pointers lead into the listing's own vector, so they hold only while the listing lives and
// its lines are not changed. After selectListing they come in sequence number order.
std::vector<const ListedLine*> Listing::linesOf(uint32_t poid) const {
  std::vector<const ListedLine*> out;
  for (const auto& l : lines)
    if (l.poRef == poid) out.push_back(&l);
  return out;
}

// Found in the order they were gathered: the line's own pack slip quantity first, then its PORec
// records. The pointers have the same lifetime as those of linesOf.
std::vector<const ListedReconciliation*> Listing::reconciliationsOf(uint32_t detailId) const {
  std::vector<const ListedReconciliation*> out;
  for (const auto& r : reconciliations)
    if (r.detailId == detailId) out.push_back(&r);
  return out;
}

namespace {

// The city line and the three address lines of a vendor or ship-to block.
void blockLines(const std::string& a1, const std::string& a2, const std::string& city, const std::string& state,
                const std::string& zip, std::string out[3]) {
  // A block without a city starts with the state alone, so no stray comma is printed.
  std::string cityLine = clipped(city).empty() ? clipped(state) : clipped(city) + ", " + clipped(state);
  cityLine += "  " + clipped(zip);
  const std::string one = clipped(a1), two = clipped(a2);
  // Blank address lines close up, so the city line moves to the top. With only "Suite 4" given,
  // the block is "Suite 4", the city line and an empty string. The third entry is written even
  // when empty, which clears what the caller's array held.
  std::vector<std::string> lines;
  if (!one.empty()) lines.push_back(one);
  if (!two.empty()) lines.push_back(two);
  lines.push_back(cityLine);
  for (int i = 0; i < 3; ++i) out[i] = i < int(lines.size()) ? lines[i].substr(0, 50) : std::string();
}

// The job file as the selection reads it: once a job, only when a job rule can apply.
class Jobs {
 public:
  // False when the job is closed or inactive and the format leaves such jobs out.
  bool admits(const POLimitsRecord& f, const std::string& job) {
    // Any non-blank CatFrom lets inactive jobs in, and any non-blank CatTo closed ones. With both
    // set, or with no job at all, nothing can be refused and the file read is spared.
    const bool inactiveIn = !clipped(f.CatFrom.str()).empty(), closedIn = !clipped(f.CatTo.str()).empty();
    if (job.empty() || (inactiveIn && closedIn)) return true;
    // Only the last job is remembered, which pays off when neighbouring records share a job. last_
    // starts blank and a blank job has already returned, so the first real job is read.
    if (job != last_) {
      last_ = job;
      Local<JCHeaderRecord> j("JCHeader");
      j.buf.JobID = job;
      found_ = j.acc.TryFetch(JCHeaderRecord::KeyJobID) == db::Level::Benign;
      active_ = j.buf.Active != 0;
      closed_ = j.buf.Closed != 0;
    }
    // A job that is not on file is let through, and the test must stand first because the two
    // flags say nothing about a job that was not found.
    if (!found_) return true;
    if (closed_ && !closedIn) return false;
    if (!active_ && !inactiveIn) return false;
    return true;
  }

 private:
  // The job that the three flags below describe; they must change together with it.
  std::string last_;
  bool found_ = false, active_ = true, closed_ = false;
};

bool inList(const std::vector<std::string>& list, const std::string& v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// A zero date means none and gives an empty string.
std::string dateText(int32_t d) { return d ? clipped(rt::format((long long)d, "@d01b")) : std::string(); }

}  // namespace

// Works on a copy, so the stored format keeps its job settings even though they are not applied in
// GENERIC mode.
POLimitsRecord listingAsOffered(const POLimitsRecord& stored) {
  POLimitsRecord f = stored;
  if (!GENERIC) return f;
  f.SelectedJobs = f.SelectedCostCodes = f.SelectedEquipment = 0;
  f.SelectedRef = 3;         // "Include": both jobs and non-jobs
  f.CatFrom = f.CatTo = "1"; // inactive and closed jobs included: nothing is left out for its job
  const std::string seq = clipped(f.Sequence.str());
  if (seq == "J" || seq == "j") f.Sequence = "P";
  f.RefTo = 0;               // "New Page for each Job"
  return f;
}

Listing selectListing(const POLimitsRecord& stored, const ListingLists& lists) {
  POLimitsRecord f = listingAsOffered(stored);
  // open upper bounds, on this copy only
  if (clipped(f.POTo.str()).empty()) f.POTo = std::string(20, 'Z');
  // Jobs, cost codes and equipment are compared in upper case, so ten Z's stand at or above any id
  // of up to ten letters and digits.
  if (clipped(f.JobTo.str()).empty()) f.JobTo = std::string(10, 'Z');
  if (clipped(f.CostCodeTo.str()).empty()) f.CostCodeTo = std::string(10, 'Z');
  if (clipped(f.EQTo.str()).empty()) f.EQTo = std::string(10, 'Z');
  if (f.VendorTo == 0) f.VendorTo = 99999999;
  // An empty end date reaches 1000 days past today; a PO dated later than that is left out once
  // the date limit is on.
  if (f.SelectedDates == 1 && f.DateTo == 0) f.DateTo = rt::today() + 1000;

  // Anything but L counts as whole POs. In that mode the job rules look at the PO's default job,
  // and one line failing the cost code or equipment rules drops the whole PO. With L, each line is
  // judged by its own job and drops out alone.
  const bool whole = clipped(f.SortDetail.str()) != "L";
  const bool canada = canadianTaxes();
  const std::string jobFrom = upper(f.JobFrom.str()), jobTo = upper(f.JobTo.str());
  const std::string ccFrom = upper(f.CostCodeFrom.str()), ccTo = upper(f.CostCodeTo.str());
  const std::string eqFrom = upper(f.EQFrom.str()), eqTo = upper(f.EQTo.str());
  const std::string poFrom = poSortKey(clipped(stored.POFrom.str()).substr(0, 15));
  // The stored value is tested because f.POTo has already been filled with Z's. A tilde sorts
  // above digits and letters, so a blank upper limit leaves the range open at the top.
  const std::string poTo = clipped(stored.POTo.str()).empty() ? std::string(15, '~') : poSortKey(clipped(f.POTo.str()).substr(0, 15));
  std::vector<std::string> pickedJobs, pickedCodes;
  for (const auto& j : lists.jobs) pickedJobs.push_back(rt::upper(j));
  for (const auto& c : lists.costCodes) pickedCodes.push_back(rt::upper(c));
  const std::set<uint32_t> pickedPOs(lists.pos.begin(), lists.pos.end()), pickedVendors(lists.vendors.begin(), lists.vendors.end());
  // A cost code length of zero means none is set, and 14 characters are then compared.
  const int codeLen = CostCodeLen ? CostCodeLen : 14;
  Jobs jobs;

  // A job of a PO or a line by the job rules (range, list, jobs only / non-jobs only, inactive, closed).
  auto jobPasses = [&](const std::string& job) {
    // A blank job passes a range but fails a picked list, unless the list itself holds a blank.
    // The plain comparisons come first and the job file is asked last.
    if (f.SelectedJobs == 1 && !job.empty() && (job < jobFrom || job > jobTo)) return false;
    if (f.SelectedJobs == 2 && !inList(pickedJobs, job)) return false;
    if (f.SelectedRef == 1 && job.empty()) return false;
    if (f.SelectedRef == 2 && !job.empty()) return false;
    return jobs.admits(f, job);
  };

  Listing out;
  // The PO and line ids already listed, so that a line met twice is neither printed nor added up
  // twice.
  std::set<std::pair<uint32_t, uint32_t>> listed;
  Local<POMasterRecord> m("POMaster");
  Local<PODetailRecord> d("PODetail");
  Local<PORecRecord> r("PORec");
  Local<APVendorRecord> v("APVendor");
  // Two buffers of one record type over two files, the posted invoices and those still in a batch.
  Local<APInvRecord> inv("APInv");
  Local<APInvRecord> batchInv("APInvB");
  Local<JCHeaderRecord> jh("JCHeader");

  // A vendor range reads from its first vendor by the vendor key. A job range reads the whole file:
  // the file's job key is not over the default job, so reading by it from the range's first job
  // would stop at the wrong PO and drop POs of the range.
  enum { ByFile, ByVendor } order = ByFile;
  if (f.SelectedVendors == 1) {
    order = ByVendor;
    m.buf.VendorID = f.VendorFrom;
    m.acc.SetFrom(POMasterRecord::KeyVendorID);
  } else {
    m.acc.SetFile();
  }

  while (m.acc.TryNext() == db::Level::Benign) {
    // A copy of the record, so the row is built from values that stay put while the other files
    // are read.
    const POMasterRecord po = m.buf.rec();
    const std::string defaultJob = upper(po.DefaultJob.str());
    // Stopping here is right only because the file is being read in vendor order; in file order a
    // later PO could still belong to the range.
    if (order == ByVendor && po.VendorID > f.VendorTo) break;
    const std::string sortKey = poSortKey(po.PONumber.str());
    // the PO's own tests
    if (whole && !jobPasses(defaultJob)) continue;
    // Reconciled is 0 for unreconciled, 1 for partially and 2 for fully reconciled. Any other
    // value passes, whichever states are chosen.
    if ((po.Reconciled == 0 && !f.Unreconciled) || (po.Reconciled == 1 && !f.PartiallyReconciled) ||
        (po.Reconciled == 2 && !f.FullyReconciled))
      continue;
    if (f.SelectedVendors == 1 && (po.VendorID < f.VendorFrom || po.VendorID > f.VendorTo)) continue;
    if (f.SelectedVendors == 2 && !pickedVendors.count(po.VendorID)) continue;
    if (f.SelectedPONumbers == 1 && (sortKey < poFrom || sortKey > poTo)) continue;
    if (f.SelectedPONumbers == 2 && !pickedPOs.count(po.POID)) continue;
    if (f.SelectedDates == 1) {
      const std::string type = clipped(f.DateLimitType.str());
      int32_t date = 0;
      bool limited = true;
      // An undated PO has date 0 and so fails as soon as DateFrom is set. An unknown type puts no
      // limit on the PO.
      if (type == "I") date = po.IssueDate;
      else if (type == "A") date = po.DeliverAfterDate;
      else if (type == "E") date = po.DeliveryDate;
      else if (type == "D") date = po.DeadlineDate;
      else if (type == "P") date = po.ApprovedDate;
      else limited = false;
      if (limited && (date < f.DateFrom || date > f.DateTo)) continue;
    }

    // the PO row
    ListedPO row;
    row.poid = po.POID;
    row.poSort = sortKey;
    row.poNumber = clipped(po.PONumber.str()).substr(0, 14);
    row.issueDate = po.IssueDate;
    row.deliverAfterDate = po.DeliverAfterDate;
    row.deliveryDate = po.DeliveryDate;
    row.originalAmount = money(po.POAmount.value());
    // The job id is kept even when its name is not looked up, because the J and j orders sort by
    // it.
    row.jobId = clipped(po.DefaultJob.str());
    v.buf.VendorID = po.VendorID;
    if (v.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign) {
      row.vendorName = clipped(v.buf.VendorName.str());
      blockLines(v.buf.Address.str(), v.buf.Address2.str(), v.buf.City.str(), v.buf.State.str(), v.buf.Zip.str(), row.vendorLines);
      row.vendorString = ("(" + std::to_string(po.VendorID) + ") " + row.vendorName).substr(0, 60);
    } else {
      // The PO is still listed when its vendor is missing; only the address block and the vendor
      // string stay unfilled.
      row.vendorName = "Vendor Not Found";
    }
    // The name decides: an address without a ship-to name is not printed.
    if (!clipped(po.ShipToName.str()).empty()) {
      row.shipToString = "Ship To:";
      row.shipToName = clipped(po.ShipToName.str());
      blockLines(po.ShipToAddress1.str(), po.ShipToAddress2.str(), po.ShipToCity.str(), po.ShipToState.str(),
                 po.ShipToZip.str(), row.shipToLines);
    }
    if (!row.jobId.empty() && !GENERIC) {   // without job cost a PO's job is printed nowhere
      jh.buf.JobID = row.jobId;
      if (jh.acc.TryFetch(JCHeaderRecord::KeyJobID) == db::Level::Benign) {
        const std::string name = clipped(jh.buf.JobName.str());
        row.jobString1 = ("Default Job: " + row.jobId).substr(0, 25);
        row.jobString2 = name.substr(0, 50);
        row.jobString3 = ("(" + row.jobId + ") " + name).substr(0, 60);
      }
    }

    // its lines
    const size_t linesBefore = out.lines.size(), recsBefore = out.reconciliations.size();
    bool rejected = false;
    // The PO's id must be in the buffer before the range is set on it; the loop then reads this
    // PO's lines only.
    d.buf.POID = po.POID;
    d.acc.SetRange(PODetailRecord::KeyPOID, 1);
    while (d.acc.TryNext() == db::Level::Benign) {
      const PODetailRecord& ln = d.buf.rec();
      const std::string lineJob = upper(ln.JobID.str());
      bool pass = true;
      if (!whole && !jobPasses(lineJob)) pass = false;
      const std::string code = upper(ln.CostCode.str()).substr(0, codeLen);
      // Unlike a job range, these ranges do not excuse a blank: a line without a cost code fails
      // as soon as the range has a lower bound. The equipment range below works the same way.
      if (pass && f.SelectedCostCodes == 1 && (code < ccFrom || code > ccTo)) pass = false;
      if (pass && f.SelectedCostCodes == 2 && !inList(pickedCodes, code)) pass = false;
      const std::string eq = upper(ln.EquipmentID.str());
      if (pass && f.SelectedEquipment == 1 && (eq < eqFrom || eq > eqTo)) pass = false;
      if (!pass) {
        // One failing line settles the matter for a whole PO, so the remaining lines need not be
        // read.
        if (whole) {
          rejected = true;
          break;
        }
        continue;
      }
      if (!listed.insert({ln.POID, ln.DetailID}).second) continue;
      ListedLine l;
      l.poRef = ln.POID;
      l.detailId = ln.DetailID;
      l.sequenceNo = ln.SequenceNo;
      l.itemId = clipped(ln.ItemID.str()).substr(0, 7);
      l.vendorCatalogId = clipped(ln.VendorCatalogID.str());
      l.description = clipped(ln.Description.str()).substr(0, 60);
      l.receiptDate = ln.ReceiptDate;
      l.qtyOrdered = rt::Decimal::fromScaled(ln.QtyOrdered.value().scaledTo(2), 2);
      // Both quantities are brought to four decimals and added as whole numbers: 2.5 and 1.25
      // become 25000 and 12500, and their sum 37500 is 3.75.
      l.received = rt::Decimal::fromScaled(ln.QtyRcvdNotInvoiced.value().scaledTo(4) + ln.QtyInvoiced.value().scaledTo(4), 4);
      l.unitName = clipped(ln.UnitName.str());
      l.unitPrice = ln.UnitPrice;
      l.totalAmount = money(ln.TotalAmount.value());
      l.recAmount = money(ln.AmountInvoiced.value());
      l.textLine = ln.TextFlag != 0;
      l.text = clipped(ln.Text.str());
      // The detail type decides which ids the subsidiary column shows; a type other than these
      // three leaves it blank.
      const std::string type = clipped(ln.DetailType.str());
      if (type == "Job") l.subsidiary = clipped(ln.JobID.str()) + " " + clipped(ln.CostCode.str());
      else if (type == "G/L Account") l.subsidiary = clipped(ln.Account.str()) + "A";
      else if (type == "Equipment") l.subsidiary = clipped(ln.EquipmentID.str()) + " " + clipped(ln.CostCategory.str());
      l.subsidiary = l.subsidiary.substr(0, 25);
      // Goods received but not yet invoiced are held on the line itself, so they get an entry made
      // up here, with a quantity but no price or amount.
      if (ln.QtyRcvdNotInvoiced.value().scaledTo(4) != 0) {
        ListedReconciliation rq;
        rq.detailId = ln.DetailID;
        rq.quantity = ln.QtyRcvdNotInvoiced.value();
        rq.description = "Reconciled by Pack Slip";
        out.reconciliations.push_back(rq);
      }
      r.buf.DetailID = ln.DetailID;
      r.acc.SetRange(PORecRecord::KeyDetailID, 1);
      while (r.acc.TryNext() == db::Level::Benign) {
        ListedReconciliation rq;
        rq.detailId = ln.DetailID;
        rq.quantity = r.buf.QtyReconciled.value();
        rq.unitPrice = r.buf.UnitPrice;
        rq.amount = money(r.buf.TotalAmount.value());
        // With an invoice id the description starts as "no longer on file" and is replaced when
        // either file has the invoice, the posted one being tried first. Without an id, a record
        // with a quantity is a pack slip and one with none is skipped.
        if (r.buf.InvoiceID) {
          // the invoice posted, or still in its batch
          rq.description = "Reconciled by Invoice (no longer on file)";
          for (Local<APInvRecord>* i : {&inv, &batchInv}) {
            i->buf.InvoiceID = r.buf.InvoiceID;
            if (i->acc.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign) {
              rq.description = "Reconciled by Invoice #" + clipped(i->buf.InvoiceNo.str()) + " (" + dateText(i->buf.InvoiceDate) + ")";
              break;
            }
          }
        } else if (r.buf.QtyReconciled.value().scaledTo(4) != 0) {
          rq.description = "Reconciled by Pack Slip";
        } else {
          continue;
        }
        out.reconciliations.push_back(rq);
      }
      // The open part of the line is its total less what has been invoiced: 100.00 with 40.00
      // invoiced adds 60.00, and an over-invoiced line takes away. This must come before the move
      // below, which empties l.
      row.subTotal += l.totalAmount - l.recAmount;
      out.lines.push_back(std::move(l));
    }
    if (rejected) {
      // the whole PO goes: its lines, their reconciliations and its row
      for (size_t i = linesBefore; i < out.lines.size(); ++i) listed.erase({out.lines[i].poRef, out.lines[i].detailId});
      out.lines.resize(linesBefore);
      out.reconciliations.resize(recsBefore);
      continue;
    }
    // A fully reconciled PO has nothing open, even where its line totals and invoiced amounts
    // differ.
    if (po.Reconciled == 2) {
      row.taxAmount = row.poAmount = 0;
    } else {
      // a Canadian company's PO carries its GST and PST beside its lines where another carries its
      // sales tax: both are the PO's tax, and both are still open
      row.taxAmount = money(canada ? po.DiscountAmount.value() + po.OtherCharges.value() : po.TaxAmount.value());
      row.poAmount = row.subTotal + row.taxAmount;
      // A subtotal of -20.00 with tax of 5.00 gives -15.00, which prints as 0 unless ColorCoding
      // asks for negatives. The subtotal keeps its -20.00.
      if (row.poAmount < 0 && !f.ColorCoding) row.poAmount = 0;
    }
    out.pos.push_back(std::move(row));
  }

  // print order
  const std::string seq = clipped(f.Sequence.str());
  // The branches return the same tuple type, as a lambda needs, with blanks or zero in the places
  // an order does not use. R sorts by id, J by job, vendor and number, j by job and number, and
  // any other value by number.
  auto key = [&](const ListedPO& p) {
    if (seq == "R") return std::make_tuple(std::string(), std::string(), std::string(), p.poid);
    if (seq == "J") return std::make_tuple(p.jobId, p.vendorName, p.poNumber, 0u);
    if (seq == "j") return std::make_tuple(p.jobId, std::string(), p.poNumber, 0u);
    return std::make_tuple(std::string(), std::string(), p.poNumber, 0u);
  };
  // The sort is stable, so POs with equal keys stay in the order they were read.
  std::stable_sort(out.pos.begin(), out.pos.end(), [&](const ListedPO& a, const ListedPO& b) { return key(a) < key(b); });
  std::stable_sort(out.lines.begin(), out.lines.end(), [](const ListedLine& a, const ListedLine& b) {
    return std::tie(a.poRef, a.sequenceNo) < std::tie(b.poRef, b.sequenceNo);
  });
  // a PO none of whose lines is listed prints nothing and counts in no total
  std::set<uint32_t> withLines;
  for (const auto& l : out.lines) withLines.insert(l.poRef);
  out.pos.erase(std::remove_if(out.pos.begin(), out.pos.end(), [&](const ListedPO& p) { return !withLines.count(p.poid); }),
                out.pos.end());
  for (const auto& p : out.pos) {
    // Adds the amounts as the rows show them, after negatives have been set to zero, so the grand
    // total agrees with the printed column.
    out.grandOpen += p.poAmount;
    out.grandOriginal += p.originalAmount;
  }
  return out;
}

// Prints the bounds as the format holds them; the open upper bounds that selectListing fills in
// exist only on its own copy. Each line is cut at 100 characters.
std::vector<std::string> listingLimitLines(const POLimitsRecord& stored, const ListingLists& lists) {
  const POLimitsRecord f = listingAsOffered(stored);
  std::vector<std::string> out;
  auto add = [&](const std::string& s) { out.push_back(s.substr(0, 100)); };
  add("Purchase Order > Reports > Purchase Order Listing");
  add("Report Title: " + clipped(f.ReportTitle.str()));
  if (f.SelectedPONumbers == 1) {
    const std::string from = clipped(f.POFrom.str()), to = clipped(f.POTo.str());
    if (from != to) add("Purchase Orders: " + from + " through " + to);
    else add("Purchase Order # " + from);
  } else if (f.SelectedPONumbers == 2) {
    std::vector<std::string> numbers;
    Local<POMasterRecord> m("POMaster");
    // Picked POs are kept by id, so their numbers are looked up here, and one that is no longer on
    // file is left out of the line.
    for (uint32_t id : lists.pos) {
      m.buf.POID = id;
      if (m.acc.TryFetch(POMasterRecord::KeyPOID) == db::Level::Benign) numbers.push_back(clipped(m.buf.PONumber.str()));
    }
    if (numbers.size() == 1) {
      add("Purchase Order # " + numbers[0]);
    } else {
      std::string line = "Purchase Orders:";
      for (const auto& n : numbers) line += " " + n;
      // A long list is cut at the first blank from position 89 to 99, so that no number is split.
      // Without a blank there it is cut at 97, which with the three dots makes exactly 100.
      if (line.size() > 99) {
        size_t cut = std::string::npos;
        for (size_t i = 89; i < 100 && i < line.size(); ++i)
          if (line[i] == ' ') {
            cut = i;
            break;
          }
        line = line.substr(0, cut == std::string::npos ? 97 : cut) + "...";
      }
      add(line);
    }
  }
  if (f.SelectedJobs == 1) add("Jobs: " + clipped(f.JobFrom.str()) + " TO " + clipped(f.JobTo.str()));
  if (f.SelectedJobs == 2) {
    std::string line = "Jobs:";
    for (const auto& j : lists.jobs) line += " " + j;
    add(line);
  }
  if (!GENERIC) {
    // A blank setting means the jobs are left out, the same reading as in Jobs::admits.
    if (clipped(f.CatFrom.str()).empty()) add("Excludes Inactive Jobs");
    if (clipped(f.CatTo.str()).empty()) add("Excludes Closed Jobs");
  }
  if (f.SelectedEquipment == 1) add("Equipment: " + clipped(f.EQFrom.str()) + " TO " + clipped(f.EQTo.str()));
  if (f.SelectedCostCodes == 1) add("Cost Codes: " + clipped(f.CostCodeFrom.str()) + " TO " + clipped(f.CostCodeTo.str()));
  if (f.SelectedCostCodes == 2) {
    std::string line = "Cost Codes:";
    for (const auto& c : lists.costCodes) line += " " + c;
    add(line);
  }
  if (f.SelectedVendors == 1) add("Vendors: " + std::to_string(f.VendorFrom) + " TO " + std::to_string(f.VendorTo));
  if (f.SelectedVendors == 2) {
    std::string line = "Vendors:";
    for (uint32_t v : lists.vendors) line += " " + std::to_string(v);
    add(line);
  }
  if (f.SelectedDates == 1) {
    const std::string t = clipped(f.DateLimitType.str());
    const char* caption = t == "I" ? "Issue Dates: " : t == "A" ? "Acceptance Dates: " : t == "E" ? "Expected Delivery Dates: "
                        : t == "D" ? "Deadline Dates: " : t == "P" ? "Approval Dates: " : nullptr;
    // An unknown date type has no caption and prints no line, in step with the selection, which
    // then applies no date limit.
    if (caption)
      add(caption + clipped(rt::format((long long)f.DateFrom, "@d01")) + " TO " + clipped(rt::format((long long)f.DateTo, "@d01")));
  }
  if (clipped(f.Sequence.str()) == "R") add("Sort by Reference Number");
  const bool u = f.Unreconciled, p = f.PartiallyReconciled, fu = f.FullyReconciled;
  // Stays null when none of the three states is chosen, and then no status line is printed.
  const char* status = nullptr;
  if (u && p && fu) status = "All POs";
  else if (!u && p && fu) status = "Partially and Fully Reconciled POs";
  else if (u && !p && fu) status = "Unreconciled and Fully Reconciled POs";
  else if (u && p && !fu) status = "Unreconciled and Partially Reconciled POs";
  else if (!u && !p && fu) status = "Fully Reconciled POs Only";
  else if (!u && p && !fu) status = "Partially Reconciled POs Only";
  else if (u && !p && !fu) status = "Uneconciled POs Only";
  if (status) add(std::string("Reconciled Status: ") + status);
  if (f.SelectedRef == 1) add("Jobs Only");
  if (f.SelectedRef == 2) add("Non-Jobs Only");
  if (clipped(f.SortDetail.str()) == "W") add("Whole POs Only");
  add(f.ColorCoding ? "Overreconciled POs show a Negative Open Amount" : "Overreconciled POs show a Zero Open Amount");
  return out;
}

}  // namespace twkap::po_print
