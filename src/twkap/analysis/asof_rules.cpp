/*
 * Rebuilds what posted invoices still owed at the end of a chosen fiscal period from the invoice,
 * detail and payment files, and words the footer lines that tell the limits used. Selection and
 * footer both read the stored format through asOfFormatAsOffered, so a hidden job limit counts in
 * neither. selectOpenAsOf works in stages that depend on each other: list and sort the vendors,
 * read their invoices and net the payments, order the items, then take off released retention and
 * drop what came to zero. The last stage must wait until the reading is done, because an invoice
 * read later can release retention held on an earlier one.
 */
#include "twkap/analysis/asof_rules.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/user_field_tests.h"

namespace twkap::analysis {

const saved_formats::Family kAsOfFormats{"APLimits", kAsOfFamily, kAsOfCaption};

namespace {

// Codes, accounts and names are compared after this clipping and capitalising, so trailing blanks
// and case make no difference where both sides went through it.
std::string up(std::string_view s) { return rt::upper(rt::clip(s)); }

template <class R>
std::string udField(const R& r, int n) {
  // The decltype takes the field type from the record itself, so one template serves vendor and
  // job records alike, as long as UD1 to UD15 share a single type.
  const decltype(r.UD1)* fields[] = {&r.UD1, &r.UD2,  &r.UD3,  &r.UD4,  &r.UD5,  &r.UD6,  &r.UD7, &r.UD8,
                                     &r.UD9, &r.UD10, &r.UD11, &r.UD12, &r.UD13, &r.UD14, &r.UD15};
  return n >= 1 && n <= 15 ? fields[n - 1]->str() : std::string();
}

// A user-defined field test as the footer tells it: the prefix, a blank, the caption the company
// gave the field (from UserDef), " = " and the value tested; the prefix alone for a test of no
// field 1 to 15.
std::string userDefinedLine(const char* prefix, const char* file, const std::string& test) {
  const size_t eq = test.find('=');
  // A test reads "number=value": for "3=Yes" n is 3, the caption comes from captions[2] and the
  // value is "Yes". Text without "=" or without a leading number gives 0 and leaves at the next
  // line, so eq is a real position when the value is cut out below.
  const int n = eq == std::string::npos ? 0 : std::atoi(rt::clip(test.substr(0, eq)).c_str());
  if (n < 1 || n > 15) return prefix;
  Local<UserDefRecord> u("UserDef");
  u.buf.File = file;
  // Without a UserDef record for the file the captions are blank, but the value tested is still
  // told.
  const UserDefRecord labels = u.acc.TryFetch(UserDefRecord::KeyFile) == db::Level::Benign ? u.buf.rec() : UserDefRecord{};
  const rt::String<40>* captions[] = {&labels.U1,  &labels.U2,  &labels.U3,  &labels.U4,  &labels.U5,
                                      &labels.U6,  &labels.U7,  &labels.U8,  &labels.U9,  &labels.U10,
                                      &labels.U11, &labels.U12, &labels.U13, &labels.U14, &labels.U15};
  return std::string(prefix) + " " + rt::clip(captions[n - 1]->str()) + " = " + rt::clip(test.substr(eq + 1));
}

}  // namespace

int currentFiscalPeriod(int32_t today) {
  Local<GLFiscalRecord> p("GLFiscal");
  p.acc.Set(GLFiscalRecord::KeyFiscalPeriodUp);
  int best = 0;
  while (p.acc.TryNext() == db::Level::Benign) {
    const int n = int(p.buf.FiscalPeriod.value().toLongLong());
    // An end date of 0 counts as a period that has not ended. The first period in key order that
    // holds the day wins.
    if (p.buf.StartDate <= today && (p.buf.EndDate >= today || p.buf.EndDate == 0)) return n;
    // Remembers the latest period read that has begun, for a day that falls in a gap. If period 5
    // ended yesterday and period 6 starts tomorrow, no period holds today and 5 is returned.
    if (p.buf.StartDate <= today) best = n;
  }
  return best;
}

// Several of these codes steer selectOpenAsOf: RefFrom is the cut-off, InvoiceType "B" lets every
// type through, InvoicePrintOrder "P" sorts by invoice id, and CostCodeTo "A", being other than
// "N", puts the vendors in name order.
void primeAsOfFormat(APLimitsRecord& f) {
  f.Report = kAsOfFamily;
  f.UserID = UserID.str();
  f.RefFrom = rt::Decimal(currentFiscalPeriod(rt::today()));
  f.InvoiceType = "B";
  f.ReportFormat = "St";
  f.InvoicePrintOrder = "P";
  f.CostCodeTo = "A";
  f.JobNonJob = "B";
  f.LabelFormat = "User";
  f.PayStatusAsOf = 1;
  f.BarColor = 14155735;
  f.Orientation = "P";
}

void loadAsOfDefaults(APLimitsRecord& f) { saved_formats::loadDefaults(f, primeAsOfFormat); }

void AsOfTotals::add(const OpenItem& i, int32_t agingDate) {
  gross += i.gross();
  retention += i.retentionOpen;
  netDue += i.amountOpen;
  // The same amount goes to netDue and to one column, so the five columns add up to netDue, and
  // gross is netDue plus retention. An item with 900.00 open and 100.00 retained adds 1,000.00,
  // 900.00 and 100.00. agingColumn has to return 0 to 4 here.
  aged[agingColumn(i.dueDate, agingDate)] += i.amountOpen;
}

APLimitsRecord asOfFormatAsOffered(const APLimitsRecord& stored) {
  APLimitsRecord f = stored;
  if (!GENERIC) return f;
  f.SelectedJobs = 0;
  f.InvoiceType = f.JobNonJob = "B";
  return f;
}

OpenAsOf selectOpenAsOf(const APLimitsRecord& stored, bool standard, const SelectionProgress& progress) {
  const APLimitsRecord f = asOfFormatAsOffered(stored);
  OpenAsOf out;
  out.cutOff = int(f.RefFrom.value().toLongLong());
  {
    Local<GLFiscalRecord> p("GLFiscal");
    p.buf.FiscalPeriod = rt::Decimal(out.cutOff);
    // When the period is not on file the label stays blank and the aging date 0, but the selection
    // goes on, since the tests below need only the period number.
    if (p.acc.TryFetch(GLFiscalRecord::KeyFiscalPeriodDown) == db::Level::Benign) {
      out.label = rt::clip(p.buf.Label.str());
      out.agingDate = p.buf.EndDate;
    }
  }
  const saved_formats::PickedLists picked = saved_formats::readPicked(kAsOfFormats, f.LimitID);
  const std::vector<uint32_t> vendorList = picked.numbers("VendorID");
  const std::set<uint32_t> pickedVendors(vendorList.begin(), vendorList.end());
  std::set<std::string> jobs, accounts;
  for (const auto& j : picked.texts("JobID")) jobs.insert(rt::clip(j));
  for (const auto& a : picked.texts("APAccounts")) accounts.insert(up(a));
  const std::vector<std::string> vendorTests = picked.texts("APVendorUD");
  // The picked lists are read apart from the format record, so clearing the record's job limits
  // does not reach these tests and they are emptied here as well.
  const std::vector<std::string> jobTests = GENERIC ? std::vector<std::string>{} : picked.texts("JCHeaderUD");
  const std::string type = up(f.InvoiceType.str());
  // The account range travels in the first 12 characters of these two fields. DuplicateNumber says
  // how accounts are limited: 1 by this range, 2 by the picked list.
  const std::string accountFrom = up(f.LienCPFilename.str().substr(0, 12)), accountTo = up(f.LienUPFilename.str().substr(0, 12));
  const std::string jobFrom = rt::clip(f.JobFrom.str()), jobTo = rt::clip(f.JobTo.str());

  // The invoice condition: the header's job, type, posting period and payables account.
  auto chosen = [&](const APInvRecord& inv) {
    if (!inv.Posted || inv.FPPosted > out.cutOff) return false;
    const std::string job = rt::clip(inv.JobID.str());
    // Jobs compare as text, not as numbers: in a range from "10" to "20" the job "100" lies inside
    // and "9" outside.
    if (f.SelectedJobs == 1 && (job < jobFrom || job > jobTo)) return false;
    // Job "0" passes a job list even when it was not picked.
    if (f.SelectedJobs == 2 && !jobs.count(rt::upper(job)) && job != "0") return false;
    const std::string t = up(inv.Type.str());
    if (type == "T" && t != "T") return false;
    // "S" keeps the types S and R, while "T" above keeps T alone. Any other setting tests no type.
    if (type == "S" && t != "S" && t != "R") return false;
    const std::string ap = up(inv.APAccount.str());
    if (f.DuplicateNumber == 1 && (ap < accountFrom || ap > accountTo)) return false;
    // The list looks at a different account by type: APAccount for T and R, SPAccount for S. An
    // invoice of another type fails the list, whereas the range above tests APAccount whatever the
    // type.
    if (f.DuplicateNumber == 2) {
      if (t == "T" || t == "R") return accounts.count(ap) > 0;   // a retention payment names its payables account
      if (t == "S") return accounts.count(up(inv.SPAccount.str())) > 0;
      return false;
    }
    return true;
  };

  // The vendors, by name in capitals.
  struct Vendor {
    uint32_t id;
    std::string name, sortName, phone;
    APVendorRecord rec;
  };
  std::vector<Vendor> vendors;
  {
    Local<APVendorRecord> v("APVendor");
    v.acc.Set(APVendorRecord::KeyVendorID);
    while (v.acc.TryNext() == db::Level::Benign) {
      const uint32_t id = v.buf.VendorID;
      if (f.SelectedVendors == 1 && (id < f.VendorFrom || id > f.VendorTo)) continue;
      // An empty vendor list sets no limit, so every vendor goes on to the next test.
      if (f.SelectedVendors == 2 && !pickedVendors.empty() && !pickedVendors.count(id)) continue;
      if (f.PayStatusUnposted == 1 && v.buf.Active != 1) continue;
      const std::string name = rt::clip(v.buf.VendorName.str());
      // The whole record is kept so that the vendor's user-defined tests in the final pass need no
      // second read.
      vendors.push_back({id, name, rt::upper(name), rt::clip(v.buf.Phone.str()).substr(0, 14), v.buf.rec()});
    }
  }
  std::stable_sort(vendors.begin(), vendors.end(), [](const Vendor& a, const Vendor& b) { return a.sortName < b.sortName; });

  Local<APInvRecord> inv("APInv");
  Local<APDetailRecord> det("APDetail");
  Local<APInvPmtRecord> pmt("APInvPmt");
  Local<JCHeaderRecord> job("JCHeader");
  std::map<uint32_t, Cents> released;   // retention released from an invoice by retention payments
  std::map<uint32_t, std::string> jobMarks;
  // The pointers refer to elements of vendors, so that vector must not grow or be sorted again
  // once items are being collected.
  std::vector<std::pair<OpenItem, const Vendor*>> items;
  auto tell = [&](size_t done, size_t total, const std::string& text) {
    // The floor of 1 avoids a division by zero on an empty list. Integer division rounds down: 3
    // of 8 done is told as 37.
    if (progress) progress(int(done * 100 / std::max<size_t>(1, total)), text);
  };
  for (size_t n = 0; n < vendors.size(); ++n) {
    const Vendor& v = vendors[n];
    tell(n, vendors.size(), "Retrieving Invoices for " + v.name);
    inv.buf.clear();
    // The key value has to be in the buffer before SetRange, which limits the reading to this
    // vendor. The detail and payment loops below follow the same pattern with the invoice id.
    inv.buf.VendorID = v.id;
    if (inv.acc.SetRange(APInvRecord::KeyVendorID, 1) != db::Level::Benign) continue;
    while (inv.acc.TryNext() == db::Level::Benign) {
      const APInvRecord i = inv.buf.rec();
      if (!chosen(i)) continue;
      // the lines: the jobs of the invoice, the retention its lines release
      det.buf.clear();
      det.buf.InvoiceID = i.InvoiceID;
      if (det.acc.SetRange(APDetailRecord::KeyInvoiceID, 1) == db::Level::Benign)
        while (det.acc.TryNext() == db::Level::Benign) {
          const std::string lineJob = rt::clip(det.buf.JobID.str());
          if (standard && !lineJob.empty()) {
            // The first job met is stored, a repeat changes nothing and a different one turns the
            // mark to "Multiple". Lines with jobs A, A, B end as "Multiple"; A, A stay A.
            auto [it, added] = jobMarks.emplace(i.InvoiceID, lineJob);
            if (!added && it->second != lineJob) it->second = "Multiple";
          }
          // The sum is filed under the invoice whose retention is released, not the one being
          // read. As only chosen invoices get here, a release posted after the cut-off does not
          // count.
          if (det.buf.RecInvID) released[det.buf.RecInvID] += cents(det.buf.AmtRec.value());
        }
      OpenItem o;
      o.invoiceId = i.InvoiceID;
      o.vendorId = v.id;
      o.vendorName = v.name;
      o.phone = v.phone;
      o.sortName = v.sortName;
      o.invoiceDate = i.InvoiceDate;
      o.dueDate = i.DueDate;
      o.invoiceNo = rt::clip(i.InvoiceNo.str());
      o.job = rt::clip(i.JobID.str());
      o.type = up(i.Type.str());
      o.period = i.FPPosted;
      // Approved amount and retention are split first and then paid down separately. With 1,000.00
      // approved and 100.00 retained, 900.00 is open; a payment of 500.00 with 10.00 discount and
      // 40.00 retention leaves 390.00 open and 60.00 retained.
      o.amountOpen = cents(i.ApprovedAmount.value()) - cents(i.Retention.value());
      o.retentionOpen = cents(i.Retention.value());
      // the payments posted in or before the cut-off
      pmt.buf.clear();
      pmt.buf.InvoiceID = i.InvoiceID;
      if (pmt.acc.SetRange(APInvPmtRecord::KeyInvoiceID, 1) == db::Level::Benign)
        while (pmt.acc.TryNext() == db::Level::Benign) {
          const auto& p = pmt.buf;
          if (p.Posted != 1 || p.FPPosted == 0 || p.FPPosted > out.cutOff) continue;
          // A hand check that paid nothing is passed over whole while the invoice has retention
          // waiting to be posted, so its discount and retention paid are not taken off either.
          if (p.HandCheck == 1 && p.AmountPaid.value().isZero() && !i.RetentionToBePosted.value().isZero()) continue;
          o.amountOpen -= cents(p.AmountPaid.value()) + cents(p.DiscountTaken.value());
          o.retentionOpen -= cents(p.RetentionPaid.value());
        }
      items.push_back({std::move(o), &v});
    }
  }

  // order: vendor (by name or number), then the invoice key
  const bool byNumber = up(f.CostCodeTo.str()) == "N";
  const std::string order = up(f.InvoicePrintOrder.str());
  if (order == "P" || order == "D" || order == "N") {
    auto invoiceLess = [&](const OpenItem& a, const OpenItem& b) {
      if (order == "D") return a.invoiceDate < b.invoiceDate;
      if (order == "N") return a.invoiceNo < b.invoiceNo;
      return a.invoiceId < b.invoiceId;
    };
    std::stable_sort(items.begin(), items.end(), [&](const auto& x, const auto& y) {
      const OpenItem &a = x.first, &b = y.first;
      if (!byNumber && a.sortName != b.sortName) return a.sortName < b.sortName;
      // The vendor number breaks ties between vendors of the same name, so their invoices do not
      // mix. Invoices equal in date or number keep the order they were read in, because the sort
      // is stable.
      if (a.vendorId != b.vendorId) return a.vendorId < b.vendorId;
      return invoiceLess(a, b);
    });
  }   // any other order: as read, vendors by name

  // the user-defined tests, the released retention, and nothing left open
  size_t processed = 0;
  for (auto& [o, v] : items) {
    tell(processed++, items.size(), "Processing Invoices...");
    if (!jobTests.empty()) {
      job.buf.clear();
      job.buf.JobID = o.job;
      // An item with no job, or whose job is not on file, is tested against blank fields instead
      // of those left by the previous item.
      if (o.job.empty() || job.acc.TryFetch(JCHeaderRecord::KeyJobID) != db::Level::Benign) job.buf.clear();
      if (!passesUserFieldTests(jobTests, [&](int n) { return udField(job.buf, n); })) continue;
    }
    if (!vendorTests.empty() && !passesUserFieldTests(vendorTests, [&](int n) { return udField(v->rec, n); })) continue;
    if (auto r = released.find(o.invoiceId); r != released.end()) o.retentionOpen -= r->second;
    // Both balances must be zero to drop the item. A negative balance stays, and so do 50.00 open
    // against -50.00 retained, although their gross is zero.
    if (o.amountOpen == 0 && o.retentionOpen == 0) continue;
    if (standard)
      if (auto m = jobMarks.find(o.invoiceId); m != jobMarks.end() && m->second == "Multiple") o.job = "Multiple";
    out.items.push_back(std::move(o));
  }
  return out;
}

std::vector<std::string> asOfLimitLines(const APLimitsRecord& stored) {
  const APLimitsRecord f = asOfFormatAsOffered(stored);
  std::vector<std::string> out{"Accounts Payable > Reports > AS OF Invoice Analysis",
                               "Report Title: " + rt::clip(f.ReportTitle.str())};
  const saved_formats::PickedLists picked = saved_formats::readPicked(kAsOfFormats, f.LimitID);
  // A list line is cut at a blank near its end when it would pass 99 characters.
  auto listLine = [](std::string head, const std::vector<std::string>& values) {
    std::string line = std::move(head);
    for (const auto& v : values) {
      line += " " + v;
      if (line.size() > 99) {
        size_t cut = std::string::npos;
        // Looks back from position 99 to 89 for a blank. A cut at 96 gives 99 characters with the
        // dots; with no blank in that stretch, 97 characters and the dots make 100. Values after
        // the cut are not added.
        for (size_t i = std::min<size_t>(99, line.size() - 1); i >= 89 && i < line.size(); --i)
          if (line[i] == ' ') {
            cut = i;
            break;
          }
        line = (cut == std::string::npos ? line.substr(0, 97) : line.substr(0, cut)) + "...";
        break;
      }
    }
    return line;
  };
  if (f.SelectedVendors == 1)
    out.push_back("Vendors from " + std::to_string(f.VendorFrom) + " to " + std::to_string(f.VendorTo));
  if (f.SelectedVendors == 2) {
    std::vector<std::string> ids;
    for (uint32_t v : picked.numbers("VendorID")) ids.push_back(std::to_string(v));
    out.push_back(listLine("Vendors:", ids));
  }
  if (f.SelectedJobs == 1) out.push_back("Jobs from " + rt::clip(f.JobFrom.str()) + " to " + rt::clip(f.JobTo.str()));
  if (f.SelectedJobs == 2) out.push_back(listLine("Jobs:", picked.texts("JobID")));
  if (f.DuplicateNumber == 1)
    out.push_back("Accounts from " + rt::clip(f.LienCPFilename.str().substr(0, 12)) + " to " +
                  rt::clip(f.LienUPFilename.str().substr(0, 12)));
  if (f.DuplicateNumber == 2) out.push_back(listLine("Accounts:", picked.texts("APAccounts")));
  const std::string type = up(f.InvoiceType.str());
  if (type == "T") out.push_back("Subcontractor invoices are excluded");
  if (type == "S") out.push_back("Trade invoices are excluded");
  const std::string jobKind = up(f.JobNonJob.str());
  if (jobKind == "J") out.push_back("Job invoices only");
  if (jobKind == "N") out.push_back("Non-Job invoices only");
  for (const auto& t : picked.texts("APVendorUD")) out.push_back(userDefinedLine("Vendor User Defined:", "APVendor", t));
  if (!GENERIC)
    for (const auto& t : picked.texts("JCHeaderUD")) out.push_back(userDefinedLine("Job User Defined:", "JCHeader", t));
  return out;
}

std::string cutOffName(long long period) {
  // Zero and negative periods give a blank name without reading the file.
  if (period <= 0) return {};
  Local<GLFiscalRecord> g("GLFiscal");
  g.buf.FiscalPeriod = rt::Decimal(period);
  if (g.acc.TryFetch(GLFiscalRecord::KeyFiscalPeriodDown) != db::Level::Benign) return {};
  std::string t = rt::clip(g.buf.Description.str());
  if (rt::clip(g.buf.Status.str()) == "L") t += " (LOCKED)";
  if (rt::clip(g.buf.Status.str()) == "C") t += " (CLOSED)";
  return t.substr(0, 20);
}

}  // namespace twkap::analysis
