/*
 * Works out which posted invoices of a contract still hold retention, shares a payment among them,
 * and checks and stores the retention invoice that releases it. Release lines come from posted
 * APInv rows or from the invoice's stored APDetB rows; spreadRelease sets their amounts,
 * checkRetentionForSave puts the questions, and saveRetentionInvoice writes everything in one unit
 * of work. The shared state is RetentionToBePosted on each posted invoice, the sum reserved by
 * payments not yet posted. It includes this invoice's own stored share, so that share is added
 * back wherever the free amount is worked out.
 */
#include "twkap/invoices/retention_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/contract_figures.h"
#include "twkap/invoices/retention_notes.h"
#include "twkap/invoices/subcontract_entry.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "rt/datetime.h"
#include "rt/picture.h"

#include "db/file.h"
#include "rt/text.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/terms_dates.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/company_settings.h"

namespace twkap::invoices {

// Reservations not yet posted are not taken off here; lineFor and releaseRefused do that
// themselves.
rt::Decimal outstandingRetention(const APInvRecord& inv) {
  return rt::Decimal(inv.Retention) - rt::Decimal(inv.RetentionBillingsApplied);
}

std::vector<APInvRecord> invoicesHoldingRetention(const Contract& c) {
  Local<APInvRecord> inv("APInv");
  inv.acc.Open();
  inv.buf.clear();
  inv.buf.JobID = c.jobId;
  inv.buf.CostCode = c.costCode;
  inv.acc.SetRange(APInvRecord::KeyJobCostCode, 2);
  std::vector<APInvRecord> out;
  while (inv.acc.TryNext() == db::Level::Benign) {
    const APInvRecord& r = inv.buf;
    // The key covers job and cost code only, so the change order and the posted mark are tested
    // row by row.
    if (r.ChangeOrderID != c.changeOrderId || r.Posted != 1) continue;
    // A vendorId of 0 takes the invoices of every vendor.
    if (c.vendorId && r.VendorID != c.vendorId) continue;
    // Only an exact zero is left out: an invoice whose outstanding retention is negative stays in
    // the list and lowers the totals.
    if (outstandingRetention(r).isZero()) continue;
    out.push_back(r);
  }
  return out;
}

rt::Decimal retainedToDate(const Contract& c) {
  rt::Decimal sum;
  for (const auto& r : invoicesHoldingRetention(c)) sum += outstandingRetention(r);
  return sum;
}

rt::Decimal retentionBackcharges(const APInvRecord& retentionInvoice) {
  return rt::Decimal(retentionInvoice.BackCharged) + rt::Decimal(retentionInvoice.WCSurchargeAmount);
}

// The inverse of approveRelease. With 1,000 released, 150 backcharged and a surcharge of 50,
// approveRelease stores 800 as ApprovedAmount, and this gives 1,000 back.
rt::Decimal releasedAmount(const APInvRecord& retentionInvoice) {
  return rt::Decimal(retentionInvoice.ApprovedAmount) + retentionBackcharges(retentionInvoice);
}

void approveRelease(APInvRecord& retentionInvoice, const rt::Decimal& released) {
  retentionInvoice.ApprovedAmount = released - retentionBackcharges(retentionInvoice);
}

// Each share but the last is rounded to the cent, and the last takes what is left, so the shares
// add up to the amount exactly. Three lines of 100 sharing 100 get 33.33, 33.33 and 33.34.
std::vector<rt::Decimal> apportionByPercent(const std::vector<rt::Decimal>& outstanding, const rt::Decimal& amount) {
  std::vector<rt::Decimal> out(outstanding.size());
  if (out.empty()) return out;
  const rt::Decimal total = std::accumulate(outstanding.begin(), outstanding.end(), rt::Decimal());
  rt::Decimal remaining = amount;
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    // A zero total would divide by zero; the earlier lines then get nothing and the whole amount
    // falls on the last one.
    out[i] = total.isZero() ? rt::Decimal() : (outstanding[i] * amount / total).rounded(2);
    remaining -= out[i];
  }
  out.back() = remaining;
  return out;
}

// Sorts positions rather than the lines, so the shares come back in the caller's order; lines of
// equal date are filled in the order given. For a March line of 500 and a January line of 200, an
// amount of 600 gives January 200 and March 400, returned as 400, 200.
std::vector<rt::Decimal> apportionOldestFirst(const std::vector<DatedRetention>& lines, const rt::Decimal& amount) {
  std::vector<size_t> order(lines.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lines[a].date < lines[b].date; });
  std::vector<rt::Decimal> out(lines.size());
  rt::Decimal remaining = amount;
  for (size_t i : order) {
    // A negative outstanding amount is taken whole and raises what remains for later lines.
    // Anything left after the last line is given to none, so the shares can add up to less than
    // the amount.
    if (remaining >= lines[i].outstanding) {
      out[i] = lines[i].outstanding;
      remaining -= lines[i].outstanding;
    } else {
      out[i] = remaining;
      remaining = rt::Decimal();
    }
  }
  return out;
}

}  // namespace twkap::invoices

namespace twkap::invoices {

namespace {
bool ok(db::Level l) { return l == db::Level::Benign; }

// Adds up all lines naming the invoice, since more than one may; the answer is zero when none
// does.
rt::Decimal reservedBy(const std::vector<ReleaseLine>& opening, uint32_t recInvId) {
  rt::Decimal sum;
  for (const auto& o : opening)
    if (o.recInvId == recInvId) sum += o.amount;
  return sum;
}

// What this invoice may release: the retention held, less every reservation, plus its own. With
// 1,000 held and 700 reserved, 300 of that by this invoice, 600 remains. The amount starts at the
// full remainder.
ReleaseLine lineFor(const APInvRecord& r, const rt::Decimal& ownReservation) {
  ReleaseLine l;
  l.recInvId = r.InvoiceID;
  l.invoiceNo = r.InvoiceNo.str();
  l.date = r.InvoiceDate;
  l.gross = r.ApprovedAmount;
  l.remaining = outstandingRetention(r) - rt::Decimal(r.RetentionToBePosted) + ownReservation;
  l.amount = l.remaining;
  return l;
}
}  // namespace

std::vector<ReleaseLine> storedReleaseLines(uint32_t invoiceId) {
  Local<APDetBRecord> d("APDetB");
  Local<APInvRecord> p("APInv");
  d.acc.Open();
  p.acc.Open();
  d.buf.clear();
  d.buf.InvoiceID = invoiceId;
  d.acc.SetRange(APDetBRecord::KeyInvoiceID, 1);
  std::vector<ReleaseLine> out;
  while (ok(d.acc.TryNext())) {
    p.buf.clear();
    p.buf.InvoiceID = d.buf.RecInvID;
    ReleaseLine l;
    // When the posted invoice is not on file the line still appears, with its ids and amount set
    // below but no number, date or gross from the invoice.
    if (ok(p.acc.TryFetch(APInvRecord::KeyInvoiceID))) l = lineFor(p.buf, d.buf.AmtRec);
    l.detailId = d.buf.DetailID;
    l.recInvId = d.buf.RecInvID;
    // The stored amount replaces the full remainder that lineFor proposed.
    l.amount = d.buf.AmtRec;
    out.push_back(l);
  }
  return out;
}

std::vector<ReleaseLine> buildReleaseLines(const Contract& c, const std::vector<ReleaseLine>& opening) {
  std::vector<ReleaseLine> out;
  for (const auto& r : invoicesHoldingRetention(c)) {
    // `opening` holds what this invoice had reserved; adding it back keeps its own reservation
    // from hiding retention it may still release.
    ReleaseLine l = lineFor(r, reservedBy(opening, r.InvoiceID));
    // An invoice whose retention is wholly reserved by others gives no line.
    if (!l.remaining.isZero()) out.push_back(std::move(l));
  }
  return out;
}

rt::Decimal sumReleased(const std::vector<ReleaseLine>& lines) {
  rt::Decimal s;
  for (const auto& l : lines) s += l.amount;
  return s;
}
rt::Decimal sumRemaining(const std::vector<ReleaseLine>& lines) {
  rt::Decimal s;
  for (const auto& l : lines) s += l.remaining;
  return s;
}

// Sets the amount of each line: method 1 shares in proportion to what remains, method 2 fills the
// oldest invoices first. Any other method leaves the amounts as they are, unless one of the two
// cases settled beforehand applies.
void spreadRelease(std::vector<ReleaseLine>& lines, const rt::Decimal& amount, int method) {
  if (lines.empty()) return;
  // Paying everything that remains gives each line its own remainder whatever the method, so no
  // rounding can move a cent between lines.
  if (amount == sumRemaining(lines)) {
    for (auto& l : lines) l.amount = l.remaining;
    return;
  }
  // A single line takes the amount as it is, even above its remainder; releaseRefused tests that
  // limit at the save.
  if (lines.size() == 1) {
    lines[0].amount = amount;
    return;
  }
  std::vector<rt::Decimal> shares;
  if (method == 1) {
    std::vector<rt::Decimal> remaining;
    for (const auto& l : lines) remaining.push_back(l.remaining);
    shares = apportionByPercent(remaining, amount);
  } else if (method == 2) {
    std::vector<DatedRetention> dated;
    for (const auto& l : lines) dated.push_back({l.date, l.remaining});
    shares = apportionOldestFirst(dated, amount);
  } else {
    return;
  }
  for (size_t i = 0; i < lines.size(); ++i) lines[i].amount = shares[i];
}

// Walks the whole APInvB file for another type "R" invoice with the same job, cost code and change
// order. The vendor is not compared.
bool otherRetentionInvoice(const Contract& c, uint32_t invoiceId) {
  Local<APInvBRecord> b("APInvB");
  b.acc.Open();
  b.acc.SetFile();
  while (ok(b.acc.TryNext()))
    if (b.buf.InvoiceID != invoiceId && b.buf.Type.str() == "R" && b.buf.JobID.str() == c.jobId && b.buf.CostCode.str() == c.costCode &&
        b.buf.ChangeOrderID == c.changeOrderId)
      return true;
  return false;
}

// Copies the vendor's payment defaults into the invoice and answers whether the prepaid choice
// changed. A pay type outside 0 to 3 leaves that choice alone.
bool takeRetentionSubcontractor(APInvBRecord& inv, const APVendorRecord& v) {
  inv.VendorID = v.VendorID;
  inv.RemitTo = vendorRemitTo(v);
  inv.HoldPayment = v.HoldPayment;
  inv.APAccount = v.APAccount;
  inv.SPAccount = v.SPAccount;
  // A due date already on the invoice is kept; only a missing one is worked out from the vendor's
  // terms.
  if (inv.DueDate < 1) setDueDate(inv, v);
  const uint8_t before = inv.PrePaid;
  // a retention invoice is paid by hand check or left open: the form has no card account to fill,
  // so a vendor paid by card by default leaves it open rather than paid by a card never named
  switch (v.DefaultPayType) {
    case 0:
    case 1:
    case 3: inv.PrePaid = 0; break;
    case 2: inv.PrePaid = 1; break;
    default: break;
  }
  return before != inv.PrePaid;
}

int32_t retentionDueDate(const APVendorRecord& vendor, int32_t invoiceDate) {
  // the one terms rule of every invoice form: a day past the month's end is that month's last day
  const std::string kind = rt::clip(vendor.DueType.str());
  // An empty due type becomes a blank, because the terms take a single character and there is no
  // first one to read.
  const Terms t{kind.empty() ? ' ' : kind[0], int(rt::Decimal(vendor.DueDays).toLongLong()), vendor.DueCutoff};
  // Terms that yield no date answer 0.
  return termsDate(invoiceDate, t).value_or(0);
}

// Only posted checks count as duplicates, and the first one found puts the question once; its
// answer is final. A blank number is accepted without a search.
bool checkNumberAccepted(Prompts& prompts, const std::string& checkNo) {
  if (rt::clip(checkNo).empty()) return true;
  Local<APInvPmBRecord> p("APInvPmB");
  p.acc.Open();
  p.buf.clear();
  p.buf.CheckNo = checkNo;
  p.acc.SetRange(APInvPmBRecord::KeyCheckNumber, 1);
  while (ok(p.acc.TryNext()))
    if (p.buf.Posted == 1)
      return prompts.ask("Check number " + rt::clip(checkNo) + " has already been posted.  Are you sure you want to use this check number?",
                         "Duplicate Check Number Warning", "&Yes|&No", 2) == 1;
  return true;
}

// Looks for the vendor's invoice number first among posted invoices, then in the unposted batches.
// True means the number stays. The questions ask whether to change it, so Yes answers false. A
// blank number, or the company setting turned off, skips both searches.
bool invoiceNumberAccepted(Prompts& prompts, const APInvBRecord& inv, const std::function<void(const APInvRecord&)>& view) {
  const std::string number = rt::clip(inv.InvoiceNo.str());
  if (number.empty()) return true;
  if (readCompanySettings().CheckDuplicateInvoices != 1) return true;
  const std::string head = "Invoice Number " + number + " from Vendor " + std::to_string(inv.VendorID);
  Local<APInvRecord> p("APInv");
  p.acc.Open();
  p.buf.clear();
  p.buf.VendorID = inv.VendorID;
  p.buf.InvoiceNo = number;
  p.acc.SetRange(APInvRecord::KeyVendorInvoiceNo, 2);
  while (ok(p.acc.TryNext())) {
    // A posted row under this invoice's own id is not a duplicate of it.
    if (p.buf.InvoiceID == inv.InvoiceID) continue;
    prompts.beep();
    const int answer = prompts.ask(head + "|has already been entered.  The invoice was dated " +
                                       rt::clip(rt::left(rt::format(static_cast<long long>(p.buf.InvoiceDate), "d01b"))) +
                                       ".||Would you like to change the invoice number?",
                                   "Duplicate Invoice Warning", "&Yes|&No|&View", 1);
    if (answer == 1) return false;
    // Viewing the posted invoice counts as keeping the number: like No, it goes on to the batch
    // search.
    if (answer == 3 && view) view(p.buf.rec());
    break;
  }
  Local<APInvBRecord> b("APInvB");
  b.acc.Open();
  b.buf.clear();
  b.buf.VendorID = inv.VendorID;
  b.acc.SetRange(APInvBRecord::KeyVendorID, 1);
  while (ok(b.acc.TryNext())) {
    // The range here covers the vendor alone, so the number is compared on each row, without its
    // trailing blanks.
    if (b.buf.InvoiceID == inv.InvoiceID || rt::clip(b.buf.InvoiceNo.str()) != number) continue;
    prompts.beep();
    return prompts.ask(head + " has already been entered in an existing unposted batch.||Re-enter the invoice number?",
                       "Duplicate Invoice Warning", "&Yes|&No", 1) != 1;
  }
  return true;
}

namespace {
std::string negativeReleaseText(const rt::Decimal& amount) {
  return "A retention payment pays out retention held: it cannot release " + rt::clip(rt::left(rt::format(amount, "@n-15.2"))) +
         ". Enter the amount to pay, above zero.";
}
}  // namespace

// Refusals come first, then the questions the user may answer; the first one that stops the save
// names the field to return to. None means that the invoice may be saved.
RetentionField checkRetentionForSave(Prompts& prompts, const APInvBRecord& inv, const rt::Decimal& gross, const rt::Decimal& totalRec) {
  // The lines must add up to the gross exactly; a difference of one cent sends the user back to
  // the list.
  if (totalRec != gross) {
    prompts.beep();
    prompts.tell("You have entered an amount of $" + gross.toString() + ", and have applied $" + totalRec.toString() +
                     " to reconcile outstanding retention amounts on subcontract invoices.  "
                     "Either adjust the invoice amount or fully apply the amount entered.",
                 "Amount Not Fully Applied");
    return RetentionField::List;
  }
  // Zero passes; only an amount below it is refused.
  if (gross < rt::Decimal()) {
    prompts.tell(negativeReleaseText(gross), "Negative Retention Payment");
    return RetentionField::Amount;
  }
  if (inv.JobID.str().empty()) return RetentionField::Job;
  if (inv.CostCode.str().empty()) return RetentionField::CostCode;
  if (const std::string why = backchargeProblem(inv); !why.empty()) {
    prompts.tell(why, "Invalid Backcharge");
    return RetentionField::Backcharge;
  }
  SystemsRecord sys;
  const bool haveSys = readCompanySettings(sys);
  if (haveSys && inv.InvoiceNo.str().empty() && sys.AskInvoiceNumber) {
    const int a = prompts.ask("No invoice number has been entered.  Do you wish to enter one?", "Missing Invoice Number",
                              "&Yes|&No|&Don't Ask", 1);
    if (a == 1) return RetentionField::InvoiceNo;
    if (a == 3) {
      // The setting is changed through a copy, so `sys` stays as it was read for the
      // maximum-amount check further down.
      SystemsRecord company = sys;
      stopAskingInvoiceNumber(prompts, company);
    }
  }
  APBatchRecord batch;
  // The batch is loaded only for a prepaid invoice. Both Yes and Don't Ask go on with the save,
  // the latter also turning off the batch's warning.
  if (inv.PrePaid && loadBatch(static_cast<uint16_t>(std::atoi(inv.BatchNo.c_str())), batch) && batch.WarnPrepaid) {
    const int a = prompts.ask("This invoice has been flagged as having been pre-paid.  Do you wish to proceed with saving the invoice?",
                              "Confirm Saving of Prepaid Invoice", "&Yes|&No|&Don't Ask", 2);
    if (a == 2) return RetentionField::PrePaid;
    if (a == 3) stopPrepaidWarning(prompts, batch);
  }
  // A maximum of zero means no limit. Reaching the maximum already asks: with 50,000.00 set, a
  // gross of 50,000.00 is questioned and 49,999.99 is not.
  if (haveSys && !sys.MaxInvoiceAmount.isZero() && gross >= rt::Decimal(sys.MaxInvoiceAmount)) {
    prompts.beep();
    // Cancel is the first button here, so only answer 2 goes on.
    if (prompts.ask("This invoice has a total invoice amount of " + rt::clip(rt::left(rt::format(gross, "n14.2"))) +
                        "|which exceeds the Maximum Invoice Amount designated|in Setup > Accounting Options.  Press 'Continue' if |"
                        "you wish to save the invoice with this high amount.",
                    "Amount Exceeds Maximum", "Cancel|&Continue", 1) != 2)
      return RetentionField::Amount;
  }
  return RetentionField::None;
}

namespace {
std::string dollars(const rt::Decimal& amount) { return "$" + rt::clip(rt::left(rt::format(amount, "@n-15.2"))); }

// What a posted invoice may still release, read inside the save's unit of work (on a server the read
// holds the invoice's row until the save ends): what it holds less what is reserved on it by others,
// pending retention payments and other retention invoices. `own`: what this invoice reserves on it
// as stored now.
std::string releaseRefused(const APInvRecord& posted, const rt::Decimal& own, const rt::Decimal& wanted) {
  // `others` is the reservation without this invoice's own stored part. With 1,000 held, 700
  // reserved and 300 of it our own, others have 400 and 600 is free: releasing 600 passes, 600.01
  // is refused.
  const rt::Decimal held = outstandingRetention(posted);
  const rt::Decimal others = rt::Decimal(posted.RetentionToBePosted) - own;
  const rt::Decimal free = held - others;
  const rt::Decimal zero;
  // A negative release is allowed only against a negative free amount and no further than it: with
  // -50 free, -50 passes and -60 is refused. With a free amount of zero or more, any negative
  // release is refused.
  const bool over = (wanted > zero && wanted > free) || (wanted < zero && wanted < std::min(free, zero));
  if (!over) return {};
  return "Invoice " + rt::clip(posted.InvoiceNo.str()) + " holds " + dollars(held) + " of retention now" +
         (others.isZero() ? std::string() : ", " + dollars(others) + " of it selected for payment or reserved by another retention payment invoice") +
         ": this invoice cannot release " + dollars(wanted) + " of it (paid or released since this invoice was opened)." +
         "|Enter the amount to pay again from what the contract's invoices hold now.|The invoice was not saved.";
}
}  // namespace

// Loading and saving both build their list of named records here, so the save compares the same
// batch, job, cost code and backcharge records that the load stamped.
NamedRecords retentionNamed(const APInvBRecord& inv) {
  NamedRecords n;
  n.batch = uint16_t(std::atoi(rt::clip(inv.BatchNo.str()).c_str()));
  n.job(inv.JobID.str(), inv.CostCode.str());
  n.backcharge(inv);
  return n;
}

// An id of 0 fails without a read. `named` is filled from the row just read and is meant to be
// handed back to saveRetentionInvoice.
bool loadRetentionInvoice(uint32_t invoiceId, APInvBRecord& out, ReadStamp& read, AsRead* named) {
  if (!invoiceId || !readRecord("APInvB", APInvBRecord::KeyInvoiceID, [&](auto& b) { b.InvoiceID = invoiceId; }, out, &read)) return false;
  if (named) readNamed(retentionNamed(out), *named);
  return true;
}

// Checks first, then replaces the invoice's payments and lines, moves the reservations on the
// posted invoices, writes the invoice and commits last; each failure is told and returns before
// the commit. `heldChanged` becomes true only when a posted invoice is gone or can no longer give
// what a line wants, so the caller can tell that case from other failures.
bool saveRetentionInvoice(Prompts& prompts, APInvBRecord& inv, bool insert, [[maybe_unused]] const std::vector<ReleaseLine>& opening,
                          std::vector<ReleaseLine>& lines, bool* heldChanged, ReadStamp* read, const AsRead* named) {
  if (heldChanged) *heldChanged = false;
  // whoever saves: nothing released below zero, no backcharge to a job, cost code or account not on file
  if (const rt::Decimal released = sumReleased(lines); released < rt::Decimal()) {
    prompts.tell(negativeReleaseText(released) + "|The invoice was not saved.", "Invoice Not Saved");
    return false;
  }
  if (const std::string why = backchargeProblem(inv); !why.empty()) {
    prompts.tell(why + "|The invoice was not saved.", "Invoice Not Saved");
    return false;
  }
  Local<APInvBRecord> ib("APInvB");
  Local<APDetBRecord> d("APDetB");
  Local<APInvPmBRecord> pm("APInvPmB");
  Local<APDetPmBRecord> dp("APDetPmB");
  Local<APInvRecord> posted("APInv");
  Local<UserLogRecord> log("UserLog");
  // Every file is open before the unit of work is built over their accessors.
  for (db::AccessBase* a : std::initializer_list<db::AccessBase*>{&ib.acc, &d.acc, &pm.acc, &dp.acc, &posted.acc, &log.acc}) a->Open();
  WorkUnit work({ib.acc, d.acc, pm.acc, dp.acc, posted.acc, log.acc});
  auto fail = [&](const std::string& text) {
    prompts.tell(text, "");
    return false;
  };
  if (!work.ok()) return fail(rt::clip(db::errorText()) + " Saving APInvB");
  // its batch, job and cost code: on file, and the ones the form read (a number given again since names another)
  if (const std::string why = namedRecordsRefusal(retentionNamed(inv), named ? *named : AsRead{}); !why.empty()) {
    prompts.tell(why + "|The invoice was not saved.", "Invoice Not Saved");
    return false;
  }

  // What this invoice reserves as stored now: the reservations move by the difference from it.
  std::vector<ReleaseLine> stored;
  d.buf.clear();
  d.buf.InvoiceID = inv.InvoiceID;
  d.acc.SetRange(APDetBRecord::KeyInvoiceID, 1);
  while (ok(d.acc.TryNext())) {
    ReleaseLine l;
    l.recInvId = d.buf.RecInvID;
    l.amount = d.buf.AmtRec;
    stored.push_back(l);
  }
  // Takes the invoices of both the stored and the new lines: one dropped from the new lines must
  // still give its reservation back. Sorting comes first because std::unique removes only
  // neighbouring duplicates.
  std::vector<uint32_t> touched;
  for (const auto& l : stored) touched.push_back(l.recInvId);
  for (const auto& l : lines) touched.push_back(l.recInvId);
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  // The posted invoices are read again before anything is written: another station may have paid
  // or released their retention since the form read them.
  for (uint32_t id : touched) {
    const rt::Decimal wanted = reservedBy(lines, id);
    // Giving a reservation up needs no retention to be free, so an invoice with nothing wanted is
    // not checked.
    if (wanted.isZero()) continue;
    posted.buf.clear();
    posted.buf.InvoiceID = id;
    if (!ok(posted.acc.TryFetch(APInvRecord::KeyInvoiceID))) {
      // Only a missing record means the retention has gone; any other error is reported as a
      // failed read and leaves `heldChanged` false.
      if (db::errorCode() != db::RecordNotFound) return fail(rt::clip(db::errorText()) + " Reading APInv");
      if (heldChanged) *heldChanged = true;
      prompts.tell("The posted invoice " + std::to_string(id) + " whose retention this invoice releases is no longer on file."
                   "|Enter the amount to pay again from what the contract's invoices hold now.|The invoice was not saved.",
                   "Invoice Not Saved");
      return false;
    }
    // The stored lines, not the new ones, are this invoice's own share, because
    // RetentionToBePosted still reflects the last save.
    if (const std::string why = releaseRefused(posted.buf, reservedBy(stored, id), wanted); !why.empty()) {
      if (heldChanged) *heldChanged = true;
      prompts.tell(why, "Invoice Not Saved");
      return false;
    }
  }
  // the insurance surcharge is credited to the company's surcharge account
  if (!rt::Decimal(inv.WCSurchargeAmount).isZero() && rt::clip(inv.WCSurchargeAccount.str()).empty())
    inv.WCSurchargeAccount = readCompanySettings().WCSurchargeAccount;

  // The invoice's payments and its old lines with their payment distributions go.
  pm.buf.clear();
  pm.buf.InvoiceID = inv.InvoiceID;
  pm.acc.SetRange(APInvPmBRecord::KeyInvoiceID, 1);
  while (ok(pm.acc.TryNext()))
    if (!ok(pm.acc.TryDelete())) return fail(rt::clip(db::errorText()) + " Deleting APInvPmB");
  d.buf.clear();
  d.buf.InvoiceID = inv.InvoiceID;
  d.acc.SetRange(APDetBRecord::KeyInvoiceID, 1);
  while (ok(d.acc.TryNext())) {
    // The payment distributions are found through the line's DetailID, so they go before the line
    // itself.
    dp.buf.clear();
    dp.buf.DetailID = d.buf.DetailID;
    dp.acc.SetRange(APDetPmBRecord::KeyDetailID, 1);
    while (ok(dp.acc.TryNext()))
      if (!ok(dp.acc.TryDelete())) return fail(rt::clip(db::errorText()) + " Deleting APDetPmB");
    if (!ok(d.acc.TryDelete())) return fail(rt::clip(db::errorText()) + " Deleting APDetB");
  }
  for (auto& l : lines) {
    // The buffer is cleared before the new id is primed; clearing it afterwards would lose the id.
    // The id is then handed back in the caller's line.
    d.buf.clear();
    if (!ok(d.acc.TryPrimeAutoInc())) return fail("Error Incrementing APDetB");
    d.buf.InvoiceID = inv.InvoiceID;
    d.buf.RecInvID = l.recInvId;
    d.buf.AmtRec = l.amount;
    if (!ok(d.acc.TryInsert())) return fail("Error Inserting APDetB");
    l.detailId = d.buf.DetailID;
  }

  if (inv.PrePaid == 1) {
    // The payment is the approved amount less the discount: 800 approved with a discount of 20
    // pays 780. The old payments were deleted above, so the row inserted here is the invoice's
    // only one.
    inv.Payments = rt::Decimal(inv.ApprovedAmount) - rt::Decimal(inv.DiscountToBePosted);
    // An invoice that itself holds retention stays "O" although it is paid; without any it becomes
    // "P".
    inv.PayStatusFlag = rt::Decimal(inv.Retention).isZero() ? "P" : "O";
    pm.buf.clear();
    if (!ok(pm.acc.TryPrimeAutoInc())) return fail("Error Incrementing APInvPmB");
    pm.buf.InvoiceID = inv.InvoiceID;
    pm.buf.AmountPaid = inv.Payments;
    pm.buf.DiscountTaken = rt::Decimal(inv.DiscountToBePosted);
    pm.buf.PaidDate = inv.PaidDate;
    pm.buf.CheckNo = inv.CheckNo;
    pm.buf.CheckingAccount = inv.CheckingAccount;
    pm.buf.JobID = inv.JobID;
    if (!ok(pm.acc.TryInsert())) return fail("Error Inserting APInvPmB Record");
  } else {
    markInvoiceUnpaid(inv);
  }

  // The reservations move by the difference from what this invoice reserved as stored, once per save.
  for (uint32_t id : touched) {
    // With 300 stored and 200 now, the reservation moves by -100; an invoice dropped from the
    // lines moves by -300. Saving the same lines again gives zero and leaves the posted invoice
    // unwritten.
    const rt::Decimal delta = reservedBy(lines, id) - reservedBy(stored, id);
    if (delta.isZero()) continue;
    posted.buf.clear();
    posted.buf.InvoiceID = id;
    // The row is fetched again because the checking loop left the buffer on the last invoice it
    // read.
    if (!ok(posted.acc.TryFetch(APInvRecord::KeyInvoiceID))) return fail(rt::clip(db::errorText()) + " Saving APInv");
    posted.buf.RetentionToBePosted = rt::Decimal(posted.buf.RetentionToBePosted) + delta;
    const std::string status = posted.buf.PayStatusFlag.str();
    // Only "O", "U" and blank follow the reservation: "U" while something is reserved, "O" once
    // nothing is. Any other status is kept.
    if (status == "O" || status == "U" || status.empty())
      posted.buf.PayStatusFlag = rt::Decimal(posted.buf.RetentionToBePosted).isZero() ? "O" : "U";
    if (!ok(posted.acc.TryUpdate())) return fail(rt::clip(db::errorText()) + " Saving APInv");
  }

  // the attachment mark the batch list shows: the form attaches files as they are added
  inv.Attachments = retentionAttachments(inv.InvoiceID).empty() ? 0 : 1;
  ib.buf.clear();
  // The id is the key by which the stored invoice is fetched when this is not an insert.
  ib.buf.InvoiceID = inv.InvoiceID;
  bool changed = true;
  if (insert) {
    ib.buf = inv;
    if (!ok(ib.acc.TryInsert())) return fail(rt::clip(db::errorText()) + " Inserting APInvB");
  } else {
    // the invoice as stored, for the activity log alone (a save that changes nothing logs nothing);
    // it is written over the invoice as the form read it: another station's save since is refused,
    // never overwritten
    if (ok(ib.acc.TryFetch(APInvBRecord::KeyInvoiceID))) changed = invoiceChanged(ib.buf.rec(), inv);
    if (!ok(writeAsRead(ib, inv, read ? *read : ReadStamp{}))) {   // told as the other invoice forms tell it
      prompts.tell(invoiceNotSavedText(writeRefusal(ib.buf, " Saving")), "Invoice Not Saved");
      return false;
    }
  }
  // The stamp is taken while the buffer holds the written row, but reaches the caller only after
  // the commit, so a failed commit leaves the caller's stamp as it was.
  const ReadStamp written = stampOf(ib.buf);
  // the activity log: an added invoice, or a changed one that differs from what was stored
  if (changed) {
    APVendorRecord v;
    // A vendor that cannot be read gives a blank name in the log text and does not stop the save.
    logActivity(subcontractLogText(inv, readVendor(inv.VendorID, v) ? rt::clip(v.VendorName.str()) : std::string(), insert));
  }
  if (!work.commit()) return fail(rt::clip(db::errorText()) + " Saving APInvB");
  if (read) *read = written;
  return true;
}

}  // namespace twkap::invoices
