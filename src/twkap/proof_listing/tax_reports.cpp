/*
 * Builds the sales-tax report and the GST/PST report from the invoice files, words the footers of
 * the GST/PST report and the proof listing, and sets up the saved formats of the families. Both
 * builders read the format's picked lists first, then walk the invoices, drop those the format's
 * choices exclude and add up the rest in cents. Sales-tax invoices are gathered in a list, sorted
 * and then cut into groups by state, while GST/PST rows go straight into their province. Without
 * job cost the format has to pass through salesTaxChoices before buildSalesTax, which does not
 * call it.
 */
#include <algorithm>
#include <map>
#include <set>

#include "db/file.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/proof_listing/proof_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"

namespace twkap::proof {

namespace {

std::string clip(std::string_view s) { return rt::clip(s); }

// `gst` times selected / whole, to the cent, half away from zero.
Cents gstShare(Cents gst, Cents selected, Cents whole) {
  // The product is taken in 128 bits, so two large amounts in cents cannot overflow. Adding
  // |whole| to twice the product and dividing by twice |whole| rounds the magnitude: a GST of 500
  // cents with 1 of 3 selected gives (1000 + 3) / 6 = 167.
  const __int128 n = __int128(gst) * selected;
  const __int128 q = (n < 0 ? -n : n) * 2 + (whole < 0 ? -whole : whole);
  // A zero `whole` would divide by zero, so the caller tests for it first.
  const __int128 r = q / (2 * __int128(whole < 0 ? -whole : whole));
  // The sign goes back on after rounding, so a credit of -500 shared 1 to 3 gives -167, the mirror
  // of the charge.
  return Cents((n < 0) != (whole < 0) ? -r : r);
}

struct Named {
  const char* code;
  const char* name;
};
// Listed by name rather than by code, which is why stateChoices sorts the codes again. Lookups
// compare the code exactly, so it must come in capitals and without trailing blanks.
constexpr Named kStates[] = {
    {"AL", "Alabama"}, {"AK", "Alaska"}, {"AZ", "Arizona"}, {"AR", "Arkansas"}, {"CA", "California"},
    {"CO", "Colorado"}, {"CT", "Connecticut"}, {"DE", "Delaware"}, {"DC", "District of Columbia"}, {"FL", "Florida"},
    {"GA", "Georgia"}, {"HI", "Hawaii"}, {"ID", "Idaho"}, {"IL", "Illinois"}, {"IN", "Indiana"}, {"IA", "Iowa"},
    {"KS", "Kansas"}, {"KY", "Kentucky"}, {"LA", "Louisiana"}, {"ME", "Maine"}, {"MD", "Maryland"},
    {"MA", "Massachusetts"}, {"MI", "Michigan"}, {"MN", "Minnesota"}, {"MS", "Mississippi"}, {"MO", "Missouri"},
    {"MT", "Montana"}, {"NE", "Nebraska"}, {"NV", "Nevada"}, {"NH", "New Hampshire"}, {"NJ", "New Jersey"},
    {"NM", "New Mexico"}, {"NY", "New York"}, {"NC", "North Carolina"}, {"ND", "North Dakota"}, {"OH", "Ohio"},
    {"OK", "Oklahoma"}, {"OR", "Oregon"}, {"PA", "Pennsylvania"}, {"PR", "Puerto Rico"}, {"RI", "Rhode Island"},
    {"SC", "South Carolina"}, {"SD", "South Dakota"}, {"TN", "Tennessee"}, {"TX", "Texas"}, {"UT", "Utah"},
    {"VT", "Vermont"}, {"VA", "Virginia"}, {"WA", "Washington"}, {"WV", "West Virginia"}, {"WI", "Wisconsin"},
    {"WY", "Wyoming"}, {"OS", "Overseas"}, {"AB", "Alberta"}, {"BC", "British Columbia"}, {"MB", "Manitoba"},
    {"NB", "New Brunswick"}, {"NL", "Newfoundland"}, {"NT", "Northwest Terr."}, {"NS", "Nova Scotia"},
    {"NU", "Nunavut"}, {"ON", "Ontario"}, {"PE", "Prince Edward Island"}, {"QC", "Quebec"}, {"SK", "Saskatchewan"},
    {"YT", "Yukon"}};
// Each code here must also stand in kStates, because provinceName takes the name from that table.
// The list is already in code order and stateChoices offers it as it is.
constexpr const char* kProvinces[] = {"AB", "BC", "MB", "NB", "NL", "NS", "NT", "NU", "ON", "PE", "QC", "SK", "YT"};

std::string dateText(int32_t d) { return clip(rt::format(static_cast<long long>(d), "@d01b")); }

// A numeric saved-format bound shown as a whole number.
std::string whole(const rt::Decimal& d) { return std::to_string(d.toLongLong()); }

// The footer line listing a picked list: "<plural>:" and the ids, "<single> <id>" for one; a long line
// is cut at a blank between positions 90 and 100 and ends in "...".
std::string pickedLine(const char* plural, const char* single, const std::vector<uint32_t>& ids) {
  // A single pick reads "Vendor 12" without a colon; an empty list falls through and leaves the
  // bare heading "Vendors:".
  if (ids.size() == 1) return std::string(single) + " " + std::to_string(ids[0]);
  std::string s = std::string(plural) + ":";
  for (uint32_t id : ids) s += " " + std::to_string(id);
  if (s.size() > 99) {
    // Index 89 is position 90. A blank found at index 95 leaves 95 characters and the dots, so no
    // id is cut in half.
    const size_t blank = s.find(' ', 89);
    s = blank != std::string::npos && blank < 100 ? s.substr(0, blank) + "..." : s.substr(0, 100);
  }
  return s;
}

std::string rangeLine(const char* plural, const char* single, uint8_t sel, const std::string& from, const std::string& to,
                      const std::vector<uint32_t>& picked, const char* all) {
  // 1 is a range, 2 the picked list, and any other value means no limit. Equal bounds are shown as
  // one, so 12 to 12 reads "Vendor: 12".
  if (sel == 1) return from == to ? std::string(single) + ": " + from : std::string(plural) + " from " + from + " to " + to;
  if (sel == 2) return pickedLine(plural, single, picked);
  return all;
}

}  // namespace

std::string stateName(const std::string& code) {
  for (const auto& s : kStates)
    if (code == s.code) return s.name;
  return {};
}

bool isProvince(const std::string& code) {
  return std::any_of(std::begin(kProvinces), std::end(kProvinces), [&](const char* p) { return code == p; });
}

std::string provinceName(const std::string& code) { return isProvince(code) ? stateName(code) : code; }

std::vector<std::string> stateChoices(bool canada) {
  std::vector<std::string> out{"All"};
  if (canada) {
    out.insert(out.end(), std::begin(kProvinces), std::end(kProvinces));
    return out;
  }
  for (const auto& s : kStates) out.push_back(s.code);
  // The sort starts at the second entry so that "All" stays first.
  std::sort(out.begin() + 1, out.end());
  return out;
}

APLimitsRecord salesTaxChoices(const APLimitsRecord& saved, bool generic) {
  APLimitsRecord f = saved;
  if (generic) {   // the form offers no job, non-job or invoice-type choice without job cost
    // 0 also makes buildSalesTax take the tax from the invoice itself instead of adding up job
    // lines. "A" is neither "T" nor "S", so it lets every type through.
    f.SelectedJobs = 0;
    f.NonJob = 0;
    f.InvoiceType = "A";
  }
  return f;
}

SalesTaxReport buildSalesTax(const APLimitsRecord& f, bool canada) {
  SalesTaxReport out;
  // The picks are read once here, before the walk, and only count when the matching selector is 2.
  const std::vector<uint32_t> vendors = pickedNumbers(f.LimitID, "VendorID");
  std::set<std::string> jobs;
  for (auto& j : pickedTexts(f.LimitID, "JobID")) jobs.insert(rt::upper(j));
  const std::string state = clip(f.LabelFormat.str());
  // Accepts the "All States" that primeFormat stores as well as the "All" that fixFormat shows; a
  // blank choice also means all.
  const bool allStates = rt::left(state).substr(0, 3) == "All" || state.empty();
  const std::string wantedType = clip(f.InvoiceType.str());
  const bool detail = clip(f.ReportFormat.str()) == "D";
  // Asked only when SelectedJobs is not 0. Picked jobs are matched without regard to case, which
  // is why the set above holds them in capitals.
  auto jobSelected = [&](const std::string& job) {
    if (f.SelectedJobs == 1) return job >= clip(f.JobFrom.str()) && job <= clip(f.JobTo.str());
    if (f.SelectedJobs == 2) return jobs.count(rt::upper(job)) > 0;
    return false;
  };

  std::vector<TaxInvoice> list;
  Local<APInvRecord> i("APInv");
  Local<APDetailRecord> d("APDetail");
  Local<APVendorRecord> v("APVendor");
  Local<ARShipToRecord> s("ARShipTo");
  i.acc.SetFile();
  while (i.acc.TryNext() == db::Level::Benign) {
    const APInvRecord inv = i.buf.rec();
    if (clip(inv.PayStatusFlag.str()) != "P") continue;
    // Both bounds are included, and it is the paid date that counts; the GST/PST report goes by
    // the invoice date instead.
    if (f.SelectedDates && (inv.PaidDate < f.DateFrom || inv.PaidDate > f.DateTo)) continue;
    const std::string type = clip(inv.Type.str());
    if ((wantedType == "T" || wantedType == "S") && type != wantedType) continue;
    const bool hasJob = !clip(inv.JobID.str()).empty();
    // Here 1 keeps only invoices with a job id, 2 only those without, and 0 keeps both. The proof
    // footer reads the same field differently: there any nonzero value means that non-job invoices
    // are printed.
    if ((f.NonJob == 1 && !hasJob) || (f.NonJob == 2 && hasJob)) continue;
    if (f.SelectedVendors == 1 && (inv.VendorID < f.VendorFrom || inv.VendorID > f.VendorTo)) continue;
    if (f.SelectedVendors == 2 && std::find(vendors.begin(), vendors.end(), inv.VendorID) == vendors.end()) continue;
    v.buf.clear();
    v.buf.VendorID = inv.VendorID;
    // A vendor that is not on file does not drop the invoice: `known` only withholds the vendor's
    // state and puts a substitute text in place of the name.
    const bool known = v.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign;
    // the invoice's own state: its PST province (Canada), else its remit-to address, else the vendor's
    std::string where = canada ? clip(inv.PSTProvince.str()) : std::string();
    // The address buffer is used only after a successful fetch, so a missing remit-to address
    // falls through to the vendor's state.
    if (where.empty() && inv.RemitTo) {
      s.buf.RecordID = inv.RemitTo;
      if (s.acc.TryFetch(ARShipToRecord::KeyRecordID) == db::Level::Benign) where = clip(s.buf.State.str());
    }
    if (where.empty() && known) where = clip(v.buf.State.str());
    // This must wait until all three sources have been tried. An invoice that still has no state
    // passes only when all states are wanted.
    if (!allStates && where != state) continue;
    TaxInvoice t;
    // In Canada the tax column is the GST: what the invoice's GST entry holds, else (an invoice whose
    // GST was typed as its tax) its tax.
    const Cents gst = canada ? cents(inv.VATaxAmount.value()) : 0;
    // Without a job choice the invoice's own totals are used and no detail line is read for the
    // tax.
    if (f.SelectedJobs == 0) {
      t.tax = gst != 0 ? gst : cents(inv.Tax.value());
      t.pst = cents(inv.PSTAmount.value());
    } else {
      // The lines of the selected jobs: their own tax and PST; the GST, kept on the invoice only, by
      // the share of the invoice's line amounts those lines hold.
      Cents selected = 0, whole = 0;
      d.buf.clear();
      d.buf.InvoiceID = inv.InvoiceID;
      if (d.acc.SetRange(APDetailRecord::KeyInvoiceID, 1) == db::Level::Benign)
        while (d.acc.TryNext() == db::Level::Benign) {
          // The line is added to `whole` before the job test, because the share needs the amount
          // of all lines as its base.
          whole += cents(d.buf.Amount.value());
          if (!jobSelected(clip(d.buf.JobID.str()))) continue;
          selected += cents(d.buf.Amount.value());
          // Line tax counts only when the invoice has no GST of its own; otherwise the share below
          // supplies the column and adding both would count the tax twice.
          if (gst == 0) t.tax += cents(d.buf.TaxAmount.value());
          t.pst += cents(d.buf.PSTAmount.value());
        }
      // A GST of 70.00 with 250.00 of 1,000.00 in the selected jobs gives 17.50. When the line
      // amounts add up to zero there is no share to take and the tax stays 0.
      if (gst != 0 && whole != 0) t.tax = gstShare(gst, selected, whole);
    }
    // the tax, or in Canada either tax: an invoice whose only tax is PST is listed too
    if (t.tax == 0 && !(canada && t.pst != 0)) continue;
    // The zero test above is also what drops invoices with no line in the selected jobs, since
    // their tax and PST were never added to. Negative tax passes it, so credits are listed.
    t.vendorId = inv.VendorID;
    t.vendorName = known ? clip(v.buf.VendorName.str()) : "(vendor " + std::to_string(inv.VendorID) + " is not on file)";
    t.invoiceNo = clip(inv.InvoiceNo.str()).substr(0, 20);
    t.paidDate = inv.PaidDate;
    t.description = clip(inv.Description.str());
    // This is the approved amount of the whole invoice; a job choice narrows only the tax and PST
    // columns.
    t.amount = cents(inv.ApprovedAmount.value());
    t.invoiceId = inv.InvoiceID;
    t.state = where;
    t.type = type;
    // The range is set anew because the pass above either ran to its end or, without a job choice,
    // never took place.
    if (type == "T" && detail) {
      d.buf.clear();
      d.buf.InvoiceID = inv.InvoiceID;
      if (d.acc.SetRange(APDetailRecord::KeyInvoiceID, 1) == db::Level::Benign)
        while (d.acc.TryNext() == db::Level::Benign) {
          TaxLineItem li;
          std::string text = "Detail: " + clip(d.buf.Description.str());
          const rt::Decimal q = d.buf.Quantity.value();
          // The zero test guards the division below; a line without a quantity shows its
          // description alone.
          if (!q.isZero()) {
            // the unit price from the whole quantity, not from a quantity rounded to two places
            const rt::Decimal price = d.buf.Amount.value() / q;
            // Drops trailing zeros and then a bare point, so 12.50 becomes "12.5" and 8.00 becomes
            // "8". The test for a point keeps a whole number such as 100 from losing its zeros.
            auto plain = [](rt::Decimal x) {
              std::string t = x.toString();
              if (t.find('.') != std::string::npos) {
                t.erase(t.find_last_not_of('0') + 1);
                if (t.back() == '.') t.pop_back();
              }
              return t;
            };
            // An amount of 100.00 for a quantity of 8 ends the text with "@ 12.5". Clipping first
            // avoids a double blank when the description is empty.
            text = clip(text) + " " + plain(q) + " " + clip(d.buf.UnitName.str()) + " @ " + plain(price.rounded(2));
          }
          li.text = text.substr(0, 100);
          li.amount = cents(d.buf.TotalAmount.value());
          li.tax = cents(d.buf.TaxAmount.value());
          li.pst = cents(d.buf.PSTAmount.value());
          t.items.push_back(std::move(li));
        }
    }
    list.push_back(std::move(t));
  }
  // Both orders sort by state first, because the grouping below opens a new group whenever the
  // state differs from the one before. The sorts are stable, so invoices with equal keys stay in
  // the order they were read.
  const std::string order = clip(f.PrintOrder.str());
  if (order == "d")
    std::stable_sort(list.begin(), list.end(), [](const TaxInvoice& a, const TaxInvoice& b) {
      return std::tie(a.state, a.paidDate) < std::tie(b.state, b.paidDate);
    });
  else if (order == "v")
    std::stable_sort(list.begin(), list.end(), [](const TaxInvoice& a, const TaxInvoice& b) {
      // The capitals are held in locals because std::tie keeps references; they make the name
      // order independent of case.
      const std::string an = rt::upper(a.vendorName), bn = rt::upper(b.vendorName);
      return std::tie(a.state, an, a.paidDate) < std::tie(b.state, bn, b.paidDate);
    });
  for (TaxInvoice& t : list) {
    // Only the last group is compared, so the list has to arrive with equal states side by side. A
    // blank state sorts first and gets the heading for no state or no province.
    if (out.groups.empty() || out.groups.back().code != t.state) {
      TaxGroup g;
      g.code = t.state;
      // a code the table does not name is shown as the code itself
      const std::string name = t.state.empty() ? "" : stateName(t.state).empty() ? t.state : stateName(t.state);
      g.heading = name.empty() ? (canada ? "Payments Made to Vendors with No Province Specified"
                                         : "Payments Made to Vendors with No State Specified")
                               : "Payments Made to Vendors in " + name;
      g.totalText = name.empty() ? (canada ? "Totals for No Province" : "Totals for No State") : "Totals for " + name;
      out.groups.push_back(std::move(g));
    }
    // Taken after the push above, which may move the groups in memory. Each invoice adds to its
    // group and to the report alike, so the grand totals equal the sum of the groups.
    TaxGroup& g = out.groups.back();
    g.amount += t.amount;
    g.tax += t.tax;
    g.pst += t.pst;
    out.amount += t.amount;
    out.tax += t.tax;
    out.pst += t.pst;
    // The invoice is moved away here, so its amounts have to be added before this.
    g.invoices.push_back(std::move(t));
  }
  return out;
}

GstReport buildGstPst(const APLimitsRecord& f) {
  GstReport out;
  const std::vector<uint32_t> vendors = pickedNumbers(f.LimitID, "VendorID");
  const std::vector<uint32_t> customers = pickedNumbers(f.LimitID, "CustomerID");
  // Finds a province by its shown name or adds it at the end, which gives the order of first
  // meeting. The reference holds only until the next province is added, so each row asks again.
  auto province = [&](const std::string& name) -> GstProvince& {
    for (auto& p : out.provinces)
      if (p.name == name) return p;
    out.provinces.push_back({});
    out.provinces.back().name = name;
    return out.provinces.back();
  };
  // Empties what was gathered so far, so that a caller sees either a full report or an error text,
  // never part of the figures.
  auto readError = [&](const char* file, const char* what) {
    out.provinces.clear();
    out.totalGst = out.totalPst = 0;
    out.readError = std::string("The ") + what + " (" + file + ") could not be read to the end: " + db::errorText() +
                    ".|The GST / PST report would be incomplete and has not been printed.|Mend the file and run the report again.";
  };

  Local<APInvRecord> i("APInv");
  Local<APVendorRecord> v("APVendor");
  i.acc.SetFile();
  for (;;) {
    if (i.acc.TryNext() != db::Level::Benign) {
      // RecordNotAvailable is the normal end of the file. Any other code means the walk broke off,
      // and going on would print totals that lack the remaining invoices.
      if (db::errorCode() != db::RecordNotAvailable) {
        readError("APInv", "posted payables invoices");
        return out;
      }
      break;
    }
    const APInvRecord inv = i.buf.rec();
    if (f.SelectedDates && (inv.InvoiceDate < f.DateFrom || inv.InvoiceDate > f.DateTo)) continue;
    // Payables are listed when they carry GST or PST, whether paid or not.
    if (inv.VATaxAmount.isZero() && inv.PSTAmount.isZero()) continue;
    if (f.SelectedVendors == 1 && (inv.VendorID < f.VendorFrom || inv.VendorID > f.VendorTo)) continue;
    if (f.SelectedVendors == 2 && std::find(vendors.begin(), vendors.end(), inv.VendorID) == vendors.end()) continue;
    v.buf.VendorID = inv.VendorID;
    const std::string name =
        v.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign ? clip(v.buf.VendorName.str()) : "(not on file)";
    GstRow r;
    r.party = name + " (" + std::to_string(inv.VendorID) + ")";
    r.invoice = clip(inv.InvoiceNo.str()).substr(0, 15);
    r.date = inv.InvoiceDate;
    r.gst = cents(inv.VATaxAmount.value());
    r.pst = cents(inv.PSTAmount.value());
    r.amount = cents(inv.ApprovedAmount.value());
    const std::string code = clip(inv.PSTProvince.str());
    // A code that is not a province keeps its own text as the name, and a blank code goes under
    // the blank name. Receivables use the same names, so "ON" from either side lands in "Ontario".
    r.province = code.empty() ? "" : provinceName(code);
    // Tax paid is subtracted and tax collected is added further down, so the result is the net
    // due: 500.00 collected and 200.00 paid leave 300.00. The ap columns themselves keep the sign
    // of the invoice.
    out.totalGst -= r.gst;
    out.totalPst -= r.pst;
    GstProvince& p = province(r.province);
    p.apAmount += r.amount;
    p.apGst += r.gst;
    p.apPst += r.pst;
    p.netGst -= r.gst;
    p.netPst -= r.pst;
    p.ap.push_back(std::move(r));
  }

  Local<ARInvRecord> a("ARInv");
  Local<ARTCodeRecord> t("ARTCode");
  Local<ARCustRecord> c("ARCust");
  a.acc.SetFile();
  for (;;) {
    if (a.acc.TryNext() != db::Level::Benign) {
      if (db::errorCode() != db::RecordNotAvailable) {
        readError("ARInv", "receivables invoices");
        return out;
      }
      break;
    }
    const ARInvRecord inv = a.buf.rec();
    if (f.SelectedDates && (inv.InvoiceDate < f.DateFrom || inv.InvoiceDate > f.DateTo)) continue;
    if (clip(inv.TaxCode.str()).empty()) continue;
    t.buf.clear();
    t.buf.TaxCode = inv.TaxCode.str();
    // A tax code that is not on file, or whose Reporting is 0, keeps the invoice out. Unlike
    // payables, an invoice that passes is listed even when both its taxes are zero.
    if (t.acc.TryFetch(ARTCodeRecord::KeyTaxCode) != db::Level::Benign || t.buf.Reporting == 0) continue;
    // This family keeps its customer range in the reference fields, which are decimals, so the
    // customer number is converted to compare.
    if (f.SelectedRef == 1 && (rt::Decimal(inv.CustomerID) < f.RefFrom.value() || rt::Decimal(inv.CustomerID) > f.RefTo.value()))
      continue;
    if (f.SelectedRef == 2 && std::find(customers.begin(), customers.end(), inv.CustomerID) == customers.end()) continue;
    c.buf.CustomerID = inv.CustomerID;
    const std::string name =
        c.acc.TryFetch(ARCustRecord::KeyCustomerID) == db::Level::Benign ? clip(c.buf.CustomerName.str()) : "(not on file)";
    GstRow r;
    r.party = name + " (" + std::to_string(inv.CustomerID) + ")";
    r.invoice = clip(inv.InvoiceNo.str());
    r.date = inv.InvoiceDate;
    r.gst = cents(inv.GSTAmount.value());
    r.pst = cents(inv.PSTAmount.value());
    r.amount = cents(inv.Total.value());
    const std::string code = t.buf.Province.str();
    // Here a code that is not a province goes under the blank name instead of showing itself.
    r.province = isProvince(code) ? provinceName(code) : "";
    out.totalGst += r.gst;
    out.totalPst += r.pst;
    GstProvince& p = province(r.province);
    p.arAmount += r.amount;
    p.arGst += r.gst;
    p.arPst += r.pst;
    p.netGst += r.gst;
    p.netPst += r.pst;
    p.ar.push_back(std::move(r));
  }
  return out;
}

std::vector<std::string> gstFooterLines(const APLimitsRecord& f) {
  std::vector<std::string> out;
  out.push_back("Report Title: " + clip(f.ReportTitle.str()));
  if (f.SelectedDates == 1) out.push_back("Invoice Dates: " + dateText(f.DateFrom) + " to " + dateText(f.DateTo));
  // SelectedRef and its bounds are the customer choice in this family, while proofFooterLines
  // prints the same fields as references.
  out.push_back(rangeLine("Customers", "Customer", f.SelectedRef, whole(f.RefFrom.value()), whole(f.RefTo.value()),
                          pickedNumbers(f.LimitID, "CustomerID"), "All Customers"));
  out.push_back(rangeLine("Vendors", "Vendor", f.SelectedVendors, std::to_string(f.VendorFrom), std::to_string(f.VendorTo),
                          pickedNumbers(f.LimitID, "VendorID"), "All Vendors"));
  return out;
}

std::vector<std::string> proofFooterLines(const APLimitsRecord& f, bool generic) {
  std::vector<std::string> out;
  out.push_back("Report Title: " + clip(f.ReportTitle.str()));
  out.push_back(rangeLine("Vendors", "Vendor", f.SelectedVendors, std::to_string(f.VendorFrom), std::to_string(f.VendorTo),
                          pickedNumbers(f.LimitID, "VendorID"), "All Vendors"));
  if (generic) {   // without job cost the format chooses no jobs and no invoice types
    // The reference line is written here as well as in the job-cost part below, which is skipped
    // when `generic` is set.
    if (f.SelectedRef == 1) out.push_back("References from " + whole(f.RefFrom.value()) + " to " + whole(f.RefTo.value()));
  } else if (f.SelectedJobs == 1) {
    const std::string from = clip(f.JobFrom.str()), to = clip(f.JobTo.str());
    out.push_back(from == to ? "Job: " + from : "Jobs from " + from + " to " + to);
  } else if (f.SelectedJobs == 2) {
    std::string jobs = "Jobs:";
    for (const std::string& j : pickedTexts(f.LimitID, "JobID")) jobs += " " + clip(j);
    if (jobs.size() > 99) {
      // Cut by the same rule as pickedLine. Without a blank at index 89 to 99 the first 100
      // characters stand, with no dots.
      const size_t blank = jobs.find(' ', 89);
      jobs = blank != std::string::npos && blank < 100 ? jobs.substr(0, blank) + "..." : jobs.substr(0, 100);
    }
    out.push_back(jobs);
  } else {
    out.push_back("All Jobs");
  }
  if (!generic) {
    out.push_back(f.NonJob ? "Non-Job Invoices Printed" : "Job Invoices Only");
    if (f.SelectedRef == 1) out.push_back("References from " + whole(f.RefFrom.value()) + " to " + whole(f.RefTo.value()));
    const std::string type = clip(f.InvoiceType.str());
    // Any type other than "T" or "S" means both, including the "B" that primeFormat gives a new
    // proof format.
    out.push_back(type == "T" ? "Trade Invoices Only" : type == "S" ? "Subcontract Invoices Only" : "Trade and Subcontract Invoices");
  }
  // The proof family uses capital "V" and "E"; the tax family's orders are the small letters "v"
  // and "d".
  out.push_back(clip(f.PrintOrder.str()) == "V" ? "In Vendor Order" : "In Entry Order");
  // In the proof family this field holds the choice of simplified descriptions.
  if (f.PayStatusUnposted) out.push_back("Simplified Detail Descriptions");
  return out;
}

// ---- formats --------------------------------------------------------------------------------------

void primeFormat(APLimitsRecord& f, const std::string& family) {
  // Sets only the fields that have a default and leaves the others as they come, so a full reset
  // needs a fresh record, as loadDefaults uses.
  f.Report = family;
  f.UserID = UserID.str();
  f.Orientation = "P";
  if (family == kProofFamily) {
    f.NonJob = 1;
    f.InvoiceType = "B";
    f.PrintOrder = "E";
  } else if (family == kTaxFamily) {
    f.LabelFormat = "All States";
    f.PrintOrder = "d";
    f.BarColor = 14155735;
    f.ReportFormat = "S";
    f.InvoiceType = "A";
  } else {
    f.BarColor = 14155735;
  }
}

void loadDefaults(APLimitsRecord& f, const std::string& family) {
  // Starting from a new record drops every date, vendor, job and reference choice. Ownership
  // passes to the current user through primeFormat, and the picked lists stored under the id are
  // not touched here.
  APLimitsRecord fresh;
  fresh.LimitID = f.LimitID;
  fresh.ReportTitle = f.ReportTitle.str();
  primeFormat(fresh, family);
  fresh.Orientation = "";   // portrait until the form is next opened
  f = fresh;
}

void fixFormat(APLimitsRecord& f, const std::string& family) {
  if (clip(f.Orientation.str()).empty()) f.Orientation = "P";
  // 0 counts as not chosen, so it cannot be kept as a colour; the proof family is left alone.
  if (family != kProofFamily && f.BarColor == 0) f.BarColor = 14155735;
  // The form's list from stateChoices starts with "All", so the stored wording is changed to match
  // an entry.
  if (family == kTaxFamily && clip(f.LabelFormat.str()) == "All States") f.LabelFormat = "All";
  if (clip(f.UserID.str()).empty()) f.UserID = UserID.str();
}

}  // namespace twkap::proof
