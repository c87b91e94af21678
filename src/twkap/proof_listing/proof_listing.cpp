/*
 * Builds the invoice proof listing in memory from unposted batches and a saved format. Control
 * enters at buildProofListing, whose Builder selects the invoices that pass the format's filters,
 * sorts them, and then turns each into a ProofInvoice under its vendor's block. While the invoices
 * are built, the vendor totals, listing totals and hash totals grow as a side effect, so each
 * invoice must be built exactly once. The net figures and the two amount hashes are worked out
 * last, when those sums are complete.
 */
#include <algorithm>
#include <map>
#include <set>

#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/proof_listing/proof_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/user_field_tests.h"

namespace twkap::proof {

namespace {

std::string clip(std::string_view s) { return rt::clip(s); }

// Reaches UD1 to UD15 by number, so one set of user-field tests serves both vendor and job
// records. n counts from 1 and must stay within 1 to 15, since nothing here checks it.
template <class R>
std::string udField(const R& r, int n) {
  const decltype(r.UD1)* fields[] = {&r.UD1, &r.UD2,  &r.UD3,  &r.UD4,  &r.UD5,  &r.UD6,  &r.UD7, &r.UD8,
                                     &r.UD9, &r.UD10, &r.UD11, &r.UD12, &r.UD13, &r.UD14, &r.UD15};
  return fields[n - 1]->str();
}

// Appends a piece to the text built so far, without its trailing blanks.
void append(std::string& s, const std::string& piece) { s = clip(s) + piece; }

// Empty parts are left out with their separators, and a missing city or state changes the joint:
// "; Austin, TX  78701", "; TX  78701" or "; 78701". The blank before the name lets the legacy
// text follow "Remit to:" directly.
std::string remitToText(const ARShipToRecord& r) {
  std::string s;
  if (!clip(r.Name.str()).empty()) append(s, " " + clip(r.Name.str()));
  if (!clip(r.Address1.str()).empty()) append(s, "; " + clip(r.Address1.str()));
  if (!clip(r.Address2.str()).empty()) append(s, "; " + clip(r.Address2.str()));
  if (!clip(r.City.str()).empty()) append(s, "; " + clip(r.City.str()) + ", " + r.State.str() + "  " + clip(r.Zip.str()));
  else if (!clip(r.State.str()).empty()) append(s, "; " + r.State.str() + "  " + clip(r.Zip.str()));
  else if (!clip(r.Zip.str()).empty()) append(s, "; " + clip(r.Zip.str()));
  return s;
}

// What sorting needs to know about one selected invoice, plus the batch text. The invoice itself
// is read again by reference when its block is built.
struct Entry {
  uint32_t reference = 0, vendorId = 0, batch = 0;
  size_t batchIndex = 0, entryOrder = 0, vendorRank = 0;
  std::string vendorName, batchDescription;
};

// The days from one date to another as the listing shows an age: negative ages get "-".
std::string signedAge(int32_t date, int32_t today) {
  return date < today ? "-" + ageText(today - date) : ageText(date - today);
}

class Builder {
 public:
  // The picked lists are read once here rather than for each invoice. Job ids go in as upper case,
  // and keep() looks them up the same way.
  Builder(const APLimitsRecord& f, const ProofContext& c) : f_(f), c_(c) {
    vendors_ = pickedNumbers(f.LimitID, "VendorID");
    for (auto& j : pickedTexts(f.LimitID, "JobID")) jobs_.insert(rt::upper(j));
    vendorTests_ = pickedTexts(f.LimitID, "APVendorUD");
    jobTests_ = pickedTexts(f.LimitID, "JCHeaderUD");
  }

  ProofListing build(const std::vector<uint32_t>& batches) {
    std::vector<Entry> entries = select(batches);
    order(entries);
    ProofListing out;
    for (const Entry& e : entries) {
      // Only neighbours are compared: consecutive entries of one vendor share a block even across
      // batches, but a vendor that returns after another one gets a new block.
      if (out.vendors.empty() || out.vendors.back().vendorId != e.vendorId) out.vendors.push_back(vendorBlock(e.vendorId));
      ProofVendor& v = out.vendors.back();
      // v.totals lives inside out.vendors while out is passed as well, so invoice() must not add
      // to out.vendors; growing the vector would leave this reference dangling.
      v.invoices.push_back(invoice(e, v.totals, out));
    }
    for (ProofVendor& v : out.vendors) {
      v.totals.net = v.totals.gross - v.totals.paid - v.totals.retention - v.totals.discount;
      out.totals.net += v.totals.net;
    }
    // Back charges were added to the listing's gross but not to the vendors' gross. With 900.00
    // approved and 100.00 back charged, the listing's gross is 1000.00, and hashNet takes the
    // 100.00 off again before any retention.
    out.hashGross = out.totals.gross + out.totals.notApproved;
    out.hashNet = out.totals.gross - out.totals.retention - out.totals.backcharge;
    return out;
  }

 private:
  // Decides whether an invoice belongs in the listing. SelectedVendors 1 tests a range with both
  // ends included, 2 tests the picked list, and other values let each vendor through; the jobs
  // work the same way. An invoice without a job skips the job range and list, and NonJob alone
  // decides on it at that point.
  bool keep(const APInvRecord& i) {
    const uint8_t sv = f_.SelectedVendors;
    if (sv == 1 && (i.VendorID < f_.VendorFrom || i.VendorID > f_.VendorTo)) return false;
    if (sv == 2 && std::find(vendors_.begin(), vendors_.end(), i.VendorID) == vendors_.end()) return false;
    const std::string job = clip(i.JobID.str());
    // Leaves before the job and type filters, so keepVendor repeats the reference range for the
    // generic case.
    if (c_.generic) return keepVendor(i);   // the form offers no job, non-job or invoice-type choice
    if (!job.empty()) {
      if (f_.SelectedJobs == 1 && (job < clip(f_.JobFrom.str()) || job > clip(f_.JobTo.str()))) return false;
      if (f_.SelectedJobs == 2 && !jobs_.count(rt::upper(job))) return false;
    }
    if (f_.NonJob == 0 && job.empty()) return false;
    if (f_.SelectedRef == 1 && (rt::Decimal(i.InvoiceID) < f_.RefFrom.value() || rt::Decimal(i.InvoiceID) > f_.RefTo.value()))
      return false;
    const std::string wanted = clip(f_.InvoiceType.str()), type = clip(i.Type.str());
    if ((wanted == "T" || wanted == "S") && type != wanted) return false;
    if (!jobTests_.empty()) {
      Local<JCHeaderRecord> j("JCHeader");
      j.buf.JobID = job;
      // An invoice with no job, or with a job not on file, is tested against a blank record, so
      // the tests themselves decide whether empty user fields pass.
      if (job.empty() || j.acc.TryFetch(JCHeaderRecord::KeyJobID) != db::Level::Benign) j.buf.clear();
      if (!passesUserFieldTests(jobTests_, [&](int n) { return udField(j.buf, n); })) return false;
    }
    return keepVendor(i);
  }
  bool keepVendor(const APInvRecord& i) {
    if (c_.generic && f_.SelectedRef == 1 &&
        (rt::Decimal(i.InvoiceID) < f_.RefFrom.value() || rt::Decimal(i.InvoiceID) > f_.RefTo.value()))
      return false;
    if (!vendorTests_.empty()) {
      const APVendorRecord v = vendor(i.VendorID);
      if (!passesUserFieldTests(vendorTests_, [&](int n) { return udField(v, n); })) return false;
    }
    return true;
  }

  // A vendor not on file comes back blank except for its number, so callers can go on without a
  // check and the block still shows the id.
  APVendorRecord vendor(uint32_t id) {
    Local<APVendorRecord> v("APVendor");
    v.buf.VendorID = id;
    if (v.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) {
      v.buf.clear();
      v.buf.VendorID = id;
    }
    return v.buf.rec();
  }

  // Collects the invoices batch by batch in the order the batches were given. A batch record that
  // is missing costs only its description; a failed range skips the batch.
  std::vector<Entry> select(const std::vector<uint32_t>& batches) {
    std::vector<Entry> out;
    Local<APBatchRecord> b("APBatch");
    Local<APInvRecord> i("APInvB");
    for (size_t bi = 0; bi < batches.size(); ++bi) {
      b.buf.clear();
      b.buf.BatchID = uint16_t(batches[bi]);
      const std::string description =
          b.acc.TryFetch(APBatchRecord::KeyBatchID) == db::Level::Benign ? clip(b.buf.Description.str()) : std::string();
      i.buf.clear();
      i.buf.BatchNo = std::to_string(batches[bi]);
      if (i.acc.SetRange(APInvRecord::KeyBatchNo, 1) != db::Level::Benign) continue;
      size_t entry = 0;
      std::map<uint32_t, size_t> rank;   // the vendors of the batch in the order first met
      while (i.acc.TryNext() == db::Level::Benign) {
        const APInvRecord inv = i.buf.rec();
        if (!keep(inv)) continue;
        Entry e;
        e.reference = inv.InvoiceID;
        e.vendorId = inv.VendorID;
        e.batch = batches[bi];
        e.batchIndex = bi;
        // Counts kept invoices only, so the numbers run on without gaps inside a batch.
        e.entryOrder = ++entry;
        // emplace leaves an existing vendor's rank alone: invoices of vendors 7, 3, 7 get ranks 0,
        // 1, 0. That brings the third invoice up beside the first in "E" order.
        e.vendorRank = rank.emplace(inv.VendorID, rank.size()).first->second;
        e.vendorName = clip(vendor(inv.VendorID).VendorName.str());
        e.batchDescription = description;
        out.push_back(std::move(e));
      }
    }
    return out;
  }

  // "E" keeps the batches apart and groups each batch by vendor in order of first appearance; "V"
  // sorts by name across all batches. With any other value the entries stay as select() read them.
  void order(std::vector<Entry>& entries) {
    const std::string how = clip(f_.PrintOrder.str());
    if (how == "E")
      std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.batchIndex, a.vendorRank, a.entryOrder) < std::tie(b.batchIndex, b.vendorRank, b.entryOrder);
      });
    else if (how == "V")
      std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // The vendor number follows the name in the key, so two vendors with the same name are not
        // interleaved and each keeps a single block.
        const std::string an = rt::upper(a.vendorName), bn = rt::upper(b.vendorName);
        return std::tie(an, a.vendorId, a.batchIndex, a.entryOrder) < std::tie(bn, b.vendorId, b.batchIndex, b.entryOrder);
      });
  }

  ProofVendor vendorBlock(uint32_t id) {
    const APVendorRecord v = vendor(id);
    ProofVendor out;
    out.vendorId = id;
    out.name = clip(v.VendorName.str());
    out.phone = clip(v.Phone.str());
    out.info = "(" + std::to_string(id) + ") " + out.name + "    " + out.phone;
    std::string a = v.Address.str();
    if (!clip(v.Address2.str()).empty()) append(a, "; " + v.Address2.str());
    append(a, clip(v.City.str()).empty() ? "; " : "; " + clip(v.City.str()) + ", ");
    a += v.State.str() + "  " + v.Zip.str();
    a = clip(a);
    // A vendor with no address at all still has the separator at this point, so text made only of
    // semicolons and blanks is emptied.
    if (a.find_first_not_of("; ") == std::string::npos) a.clear();
    out.address = a;
    return out;
  }

  // Adds a cost line's job and account numbers to the hash totals.
  void hashLine(const APInvRecord& i, const APDetailRecord& d, ProofListing& out) {
    if (clip(d.DetailType.str()) == "Job") {
      out.hashJob += hashNumber(d.JobID.str());
      out.hashAccount += hashNumber(d.CostCode.str());
    } else {
      out.hashAccount += hashNumber(d.ControlAccount.str());
    }
    (void)i;
  }

  // Composes the display from the line's own ids, for use when PayStatusUnposted is set; otherwise
  // costLines takes the stored AccountDisplay. Types not named here show the control account.
  std::string simplifiedDisplay(const APDetailRecord& d) {
    const std::string type = clip(d.DetailType.str());
    if (type == "G/L Account") return clip(d.ControlAccount.str());
    if (type == "Job") return clip(d.JobID.str()) + " " + clip(d.CostCode.str()) + " " + clip(d.ChangeOrder.str());
    if (type == "Equipment") return clip(d.EquipmentID.str()) + " " + clip(d.CostCategory.str());
    if (type == "Inventory") {
      Local<INMasterRecord> m("INMaster");
      m.buf.ItemID = d.ItemID.str();
      const bool serial = m.acc.TryFetch(INMasterRecord::KeyItemID) == db::Level::Benign && m.buf.Serialized;
      // The serial form needs an item that is on file and marked Serialized; any other item shows
      // location and bin. A serial record not found leaves the number after "SN:" blank.
      if (serial) {
        Local<INSerialRecord> s("INSerial");
        s.buf.SerialID = d.SerialID;
        const std::string no = s.acc.TryFetch(INSerialRecord::KeySerialID) == db::Level::Benign ? clip(s.buf.SerialNo.str()) : "";
        return clip(d.ItemID.str()) + "  SN: " + no;
      }
      return clip(d.ItemID.str()) + "  " + clip(d.LocationID.str()) + "   " + d.BinID.str();
    }
    return clip(d.ControlAccount.str());
  }

  std::string overpaid(const std::string& job, const std::string& cost, Cents amount) {
    if (f_.Overpayments != 1) return {};
    const auto over = subcontractOverpayment(job, cost, amount);
    return over ? overpaymentText(*over) : std::string();
  }

  void subcontractLines(const APInvRecord& i, ProofInvoice& pi, ProofListing& out) {
    const std::string job = clip(i.JobID.str()), cost = clip(i.CostCode.str());
    ProofLine h;
    h.kind = ProofLine::SubcontractHeader;
    if (f_.Overpayments == 1) {
      // Sums the approved amounts of this job and cost code over the listing so far, so invoices
      // that fit singly can still exceed the budget together. With a budget of 1000.00, 500.00 to
      // date and two invoices of 300.00, the first reaches 800.00 and the second reports 100.00.
      // The print order thus decides which invoice carries the message.
      Cents& sum = subcontracts_[{job, cost}];
      sum += cents(i.ApprovedAmount.value());
      h.overpaid = overpaid(job, cost, sum);
    }
    if (f_.PayStatusUnposted) {
      h.detail = h.legacyDetail = job + " " + cost + " " + clip(i.ChangeOrder.str());
    } else {
      Local<JCHeaderRecord> j("JCHeader");
      j.buf.JobID = job;
      const std::string name = j.acc.TryFetch(JCHeaderRecord::KeyJobID) == db::Level::Benign ? clip(j.buf.JobName.str()) : "";
      Local<JCCostRecord> c("JCCost");
      c.buf.JobID = job;
      c.buf.EntryMask = cost;
      const std::string costName =
          c.acc.TryFetch(JCCostRecord::KeyJobCodeType) == db::Level::Benign ? clip(c.buf.Description.str()) : "";
      std::string co;
      // The number takes two reads, from the change order detail to its header by COID; if either
      // is missing the text simply goes without it.
      if (i.ChangeOrderID) {
        Local<JCCODRecord> d("JCCOD");
        d.buf.CODID = i.ChangeOrderID;
        if (d.acc.TryFetch(JCCODRecord::KeyCODID) == db::Level::Benign) {
          Local<JCCOHRecord> hd("JCCOH");
          hd.buf.COID = d.buf.COID;
          if (hd.acc.TryFetch(JCCOHRecord::KeyCOID) == db::Level::Benign) co = " " + clip(hd.buf.ChangeOrder.str());
        }
      }
      const std::string second = "\r\n" + cost + "   " + costName + co;
      h.detail = "Job   " + job + "   " + name + second;
      h.legacyDetail = "Job   " + job + "   " + name.substr(0, 15) + second;
    }
    // The header shows the amount before the back charge and the next line takes it off: 900.00
    // approved with 100.00 back charged prints 1000.00, then -100.00.
    h.gross = cents(i.ApprovedAmount.value()) + cents(i.BackCharged.value());
    h.net = cents(i.ApprovedAmount.value());
    out.hashJob += hashNumber(job);
    out.hashAccount += hashNumber(cost);
    pi.lines.push_back(h);
    const Cents back = cents(i.BackCharged.value());
    if (back != 0) {
      ProofLine b;
      b.kind = ProofLine::Backcharge;
      const std::string acct = i.BackChargeAccount.str();
      // A job back charge holds job and cost code in one fixed-width text. With a JobIDLen of 10
      // the job is characters 1 to 10 and the code starts at 11; a length of zero also falls back
      // to 10.
      const long jl = JobIDLen ? JobIDLen : 10;
      const bool byJob = clip(i.BackChargeAccountType.str()) == "Job";
      b.detail = b.legacyDetail = b.accountDisplay =
          byJob ? rt::sub(acct, 1, jl) + " " + rt::sub(acct, jl + 1, 14) : clip(acct);
      b.gross = -back;
      b.overpaid = "Backcharge";
      out.totals.backcharge += back;
      out.totals.gross += back;
      if (byJob) {
        out.hashJob += hashNumber(rt::sub(acct, 1, jl));
        out.hashAccount += hashNumber(rt::sub(acct, jl + 1, CostCodeLen ? CostCodeLen : 14));
      } else {
        out.hashAccount += hashNumber(acct);
      }
      pi.lines.push_back(b);
    }
  }

  void costLines(const APInvRecord& i, ProofInvoice& pi, ProofListing& out) {
    Local<APDetailRecord> d("APDetB");
    d.buf.InvoiceID = i.InvoiceID;
    if (d.acc.SetRange(APDetailRecord::KeyInvoiceID, 1) != db::Level::Benign) return;
    const bool retention = clip(i.Type.str()) == "R";
    while (d.acc.TryNext() == db::Level::Benign) {
      const APDetailRecord l = d.buf.rec();
      ProofLine p;
      // Each cost line is tested with its own amount alone; the running sum per job and cost code
      // serves the subcontract header only.
      p.overpaid = overpaid(clip(l.JobID.str()), clip(l.CostCode.str()), cents(l.Amount.value()));
      // Hashed before the retention lookup, so a release that prints no line still counts in the
      // hash totals.
      hashLine(i, l, out);
      std::string display = f_.PayStatusUnposted ? simplifiedDisplay(l) : clip(l.AccountDisplay.str());
      if (retention) {
        p.kind = ProofLine::RetentionRelease;
        p.accountDisplay = clip(i.JobID.str()) + "  " + clip(i.CostCode.str());
        Local<APInvRecord> r("APInv");
        r.buf.InvoiceID = l.RecInvID;
        // a released invoice not on file, or with no retention left to post, prints no line
        if (r.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign || r.buf.RetentionToBePosted.isZero()) continue;
        p.retentionDescription = "Ret for Inv #: " + clip(r.buf.InvoiceNo.str()) + "   Rec #" + std::to_string(r.buf.InvoiceID);
        // A release carries only a net amount; its gross, tax and quantity are not set here.
        p.net = cents(l.AmtRec.value());
        p.detail = p.legacyDetail = p.accountDisplay;
      } else {
        p.kind = ProofLine::Cost;
        if (!clip(l.Description.str()).empty()) display += " - " + clip(l.Description.str());
        p.detail = p.legacyDetail = display;
        p.quantity = l.Quantity.value();
        p.gross = cents(l.Amount.value());
        p.tax = cents(l.TaxAmount.value());
        p.pst = cents(l.PSTAmount.value());
        p.shipping = cents(l.FreightAmount.value());
        p.net = cents(l.TotalAmount.value());
      }
      pi.lines.push_back(std::move(p));
    }
  }

  // Reads the invoice again, fills the texts for the current and the legacy layout side by side,
  // and adds its amounts to both the vendor's and the listing's totals. If the read fails, a blank
  // record takes its place and the amounts count as zero.
  ProofInvoice invoice(const Entry& e, ProofTotals& vt, ProofListing& out) {
    ProofInvoice pi;
    Local<APInvRecord> b("APInvB");
    b.buf.InvoiceID = e.reference;
    if (b.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) b.buf.clear();
    const APInvRecord i = b.buf.rec();
    pi.inv = i;
    pi.batch = e.batch;
    const std::string ref = std::to_string(i.InvoiceID);
    // The description is cut to 25 characters and the whole to 50. "Reference #123 in Batch (45) "
    // already takes 29, which leaves room for 21 characters of description.
    pi.batchDescription =
        ("Reference #" + ref + " in Batch (" + clip(i.BatchNo.str()) + ") " + e.batchDescription.substr(0, 25)).substr(0, 50);
    pi.legacyBatchDescription = ("Batch (" + clip(i.BatchNo.str()) + ") " + e.batchDescription).substr(0, 50);
    const std::string type = clip(i.Type.str());
    pi.typeFlag = type == "S" ? "Subcontractor" : type == "T" ? "Trade" : type == "R" ? "Retention" : "";
    if (type == "S") {
      pi.accountPrompt = "SP Account:";
      pi.account = clip(i.SPAccount.str());
    } else {
      pi.accountPrompt = "AP Account:";
      pi.account = clip(i.APAccount.str());
    }
    const std::string checking = clip(i.CheckingAccount.str());
    if (i.PrePaid) {
      pi.paid = true;
      // PrePaid 1 means paid by check; any other nonzero value is shown as a credit card payment.
      pi.statFlag = i.PrePaid == 1 ? "Paid by Check# " + clip(i.CheckNo.str()) + " (Account " + checking + ")"
                                   : "Paid Credit Card (Account " + checking + ")";
      pi.legacyStatFlag = "Paid CK# " + clip(i.CheckNo.str());
      pi.legacyCheckNumber = "on " + clip(rt::format(static_cast<long long>(i.PaidDate), "@d01"));
      if (!i.Retention.isZero()) pi.openRetention = "Open";
    } else {
      pi.statFlag = pi.legacyStatFlag = "Open";
    }
    if (i.HoldPayment) {
      pi.holdText = clip(i.HoldReason.str()).empty() ? "No reason provided" : clip(i.HoldReason.str());
      pi.legacyStatFlag += ". Hold Payment";
      if (!clip(i.HoldReason.str()).empty()) pi.legacyStatFlag += ": " + clip(i.HoldReason.str());
      // The legacy text is held to 40 characters: "Open. Hold Payment: " uses 20, so 20 remain for
      // the reason. holdText keeps the reason in full.
      pi.legacyStatFlag = pi.legacyStatFlag.substr(0, 40);
    }
    // totals
    const Cents approved = cents(i.ApprovedAmount.value());
    // An open invoice that is not prepaid counts its offered discount; in all other cases the
    // discount still to be posted counts.
    const Cents discount = clip(i.PayStatusFlag.str()) == "O" && i.PrePaid == 0 ? cents(i.Discount.value())
                                                                               : cents(i.DiscountToBePosted.value());
    vt.gross += approved;
    vt.retention += cents(i.Retention.value());
    vt.paid += cents(i.Payments.value());
    vt.discount += discount;
    out.totals.gross += approved;
    out.totals.retention += cents(i.Retention.value());
    out.totals.paid += cents(i.Payments.value());
    out.totals.discount += discount;
    out.totals.notApproved += cents(i.NotApproved.value());
    // ages
    if (i.DueDate) pi.dueDays = signedAge(i.DueDate, c_.today);
    // A zero date means none, and the expiry day itself does not yet count as passed. The legacy
    // age is filled even when the discount is zero, while the current fields then stay unset.
    if (i.DiscountExpires) {
      const bool passed = i.DiscountExpires < c_.today;
      if (!i.Discount.isZero()) {
        pi.showDiscountDate = true;
        pi.discountDays = signedAge(i.DiscountExpires, c_.today);
        pi.discountExpired = passed ? "X" : "";
      }
      pi.legacyDiscountDays = signedAge(i.DiscountExpires, c_.today);
      pi.legacyDiscountExpired = passed && !i.Discount.isZero() ? "X" : "";
    }
    // line headings
    if (type == "R") {
      pi.jobHeading = "Job/Cost Code";
      pi.taxPrompt = "Retention Reconciled";
    } else {
      pi.jobHeading = "Job/Account";
      pi.quantityPrompt = "Quantity";
      pi.grossPrompt = "Gross";
      pi.netPrompt = "Net";
      pi.taxPrompt = c_.canada ? "GST      PST" : "Tax";
    }
    // Must come after the type branch, since it replaces whichever job heading was set there.
    if (c_.generic) pi.jobHeading = "Account";
    // remit-to
    if (i.RemitTo) {
      pi.hasRemitTo = true;
      Local<ARShipToRecord> s("ARShipTo");
      s.buf.RecordID = i.RemitTo;
      if (s.acc.TryFetch(ARShipToRecord::KeyRecordID) == db::Level::Benign) {
        pi.remitTo = rt::clip(rt::left(remitToText(s.buf.rec())));
        pi.legacyRemitTo = "Remit to:" + remitToText(s.buf.rec());
      } else {
        pi.remitTo = "(remit-to address " + std::to_string(i.RemitTo) + " is not on file)";
        pi.legacyRemitTo = "Remit to: " + pi.remitTo;
      }
    }
    // The subcontract header and back charge go in before the cost lines, because pi.lines keeps
    // the order in which lines are added.
    if (type == "S") subcontractLines(i, pi, out);
    costLines(i, pi, out);
    if (f_.DuplicateNumber == 1 || f_.DuplicateAmount == 1)
      pi.duplicates = duplicateMessages({i.VendorID, i.InvoiceID, i.InvoiceNo.str(), approved}, f_.DuplicateNumber == 1,
                                        f_.DuplicateAmount == 1);
    return pi;
  }

  // Held by reference, so the format record must outlive the Builder; the context is a copy.
  const APLimitsRecord& f_;
  ProofContext c_;
  std::vector<uint32_t> vendors_;
  std::set<std::string> jobs_;
  std::vector<std::string> vendorTests_, jobTests_;
  std::map<std::pair<std::string, std::string>, Cents> subcontracts_;   // SubcontractQueue
};

}  // namespace

// Each call makes a new Builder, so the subcontract sums start from zero for every listing.
ProofListing buildProofListing(const APLimitsRecord& f, const std::vector<uint32_t>& batches, const ProofContext& c) {
  return Builder(f, c).build(batches);
}

}  // namespace twkap::proof
