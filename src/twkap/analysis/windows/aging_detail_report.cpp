// "Payables Detailed Aging Report": every posted invoice of a saved aging format with its header
// block (status, dates and their age, amounts, job and cost code), its lines, its backcharge, its
// payments by check, what remains and what is selected for payment; each vendor's aging analysis,
// each job section's and the report's.
#include <map>
#include <memory>

#include "report/report.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/analysis/aging_rules.h"
#include "twkap/analysis/windows/aging_report_parts.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/windows/exports.h"

namespace twkap {

namespace {

namespace an = analysis;
using an::Cents;
using an::exported;
using an::exportedDate;
using an::money;
using report::Align;

constexpr const char* kDetailTitle = "Payables Detailed Aging Report";
constexpr int kLine = an::kAgingLine;
constexpr int kWidth = an::kAgingWidth;

std::string date01(int32_t d) { return d ? rt::clip(rt::format((long long)d, "@d01")) : std::string(); }
std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower((unsigned char)c));
  return s;
}

void addBar(report::Band& b) { b.add(report::boxControl("?Bar", 0, 0, kWidth, b.height, report::kNoColor, 0)); }
report::Control txt(const std::string& name, int x, int w, const std::string& value = "", bool bold = false,
                    Align a = Align::Left) {
  return report::textControl(name, value, x, 2, w, kLine, an::agingFont(8, bold), a);
}
report::Control fld(const std::string& name, const char* picture, int x, int w, Align a = Align::Right) {
  return report::fieldControl(name, picture, x, 2, w, kLine, an::agingFont(), a);
}
report::Band& band(report::Layout& l, const std::string& name, int height = kLine + 4) {
  auto& b = l.addDetail(name, height);
  addBar(b);
  return b;
}

report::Layout detailLayout(const std::vector<std::string>& limits) {
  report::Layout l;
  an::agingHeader(l, kDetailTitle, 960);
  auto& h = l.header;
  h.add(report::boxControl("?ShadeBox", 0, 760, kWidth, 180, 0xE0E0E0, 0));
  const std::pair<const char*, int> heads[] = {{"Invoice #", 0}, {"Status", 1300}, {"Dates", 2500}, {"Adjustments", 3900},
                                               {"Detail Information", 5600}};
  for (const auto& [caption, x] : heads)
    h.add(report::textControl(std::string("?Head:") + caption, caption, x, 780, 1300, 140, an::agingFont(8, true)));

  auto& vh = band(l, "VENDORHEADING", 210);
  vh.add(txt("?PQVENDORNAME", 0, 3000, "", true));
  vh.add(txt("?VendorNoLabel", 3100, 500, "Vendor #"));
  vh.add(fld("?PQVENDORID", "@n_6", 3600, 600));
  vh.add(txt("?PQPHONE", 4400, 1400));
  vh.add(report::lineControl("?Rule", 0, 195, 3000, 0));
  an::insuranceBands(l);

  auto& h1 = band(l, "INVOICEHEADER");
  h1.add(txt("?PQINVOICENO", 0, 1300, "", true));
  h1.add(txt("?TYPEFLAG", 1300, 1200));
  h1.add(txt("?PeriodLabel", 2500, 1400));
  h1.add(txt("?AmountLabel", 3900, 500, "Amount:"));
  h1.add(fld("?PQAPPROVEDAMOUNT", "@n-19.2", 4400, 900));
  h1.add(txt("?PONumber", 5400, 1100));
  h1.add(txt("?DueLabel", 6500, 500, "Invoice Due:"));
  h1.add(txt("?DiscLabel", 7000, 500, "Discount Expires:"));
  auto& h2 = band(l, "INVOICEHEADER2");
  h2.add(txt("?STATFLAG", 1300, 1200, "", true));
  h2.add(txt("?Dated", 2500, 1400));
  h2.add(txt("?DiscountLabel", 3900, 500, "Discount:"));
  h2.add(fld("?PQDISCOUNT", "@n-19.2", 4400, 900));
  h2.add(txt("?DISCEXP", 5320, 80));
  h2.add(fld("?PQDUEDATE", "@d01b", 5400, 500, Align::Left));
  h2.add(txt("?DUEDAYS", 5900, 600));
  h2.add(fld("?PQDISCOUNTEXPIRES", "@d01b", 6500, 500, Align::Left));
  h2.add(txt("?DISCOUNTDAYS", 7000, 500));
  auto& h3 = band(l, "INVOICEHEADER3");
  h3.add(txt("?ONHOLD", 0, 1300, "", true));
  h3.add(txt("?CHECKNUMBER", 1300, 2600));
  h3.add(txt("?RetainageLabel", 3900, 500, "Retainage:"));
  h3.add(fld("?PQRETENTION", "@n-19.2", 4400, 900));
  h3.add(txt("?NEWJOBID", 5400, 2100));
  auto& h4 = band(l, "INVOICEHEADER4");
  h4.add(txt("?Reference", 1300, 1200));
  h4.add(txt("?NotAppLabel", 3900, 500, "Not App:"));
  h4.add(fld("?PQNOTAPPROVED", "@n-19.2", 4400, 900));
  h4.add(txt("?NEWCOSTCODE", 5400, 2100));
  auto& dr = band(l, "DISPUTEDREASON");
  dr.add(txt("?PQDISUPTEDREASON", 1300, 3000));
  auto& line = band(l, "LINE", 40);
  line.add(report::lineControl("?Rule", 0, 20, kWidth, 0));

  auto& dh = band(l, "APDETAILHEADING", kLine + 30);
  dh.add(txt("?Caption", 1000, 2300, "Invoice Detail", true));
  dh.add(txt("?QtyCaption", 3300, 500, "Quantity", true, Align::Right));
  dh.add(txt("?GrossCaption", 3800, 1000, "Gross", true, Align::Right));
  dh.add(txt("?TaxCaption", 4800, 1000, "Tax", true, Align::Right));
  dh.add(txt("?NetCaption", 5800, 1000, "Net", true, Align::Right));
  dh.add(report::lineControl("?Rule", 1000, kLine + 20, 5800, 0));
  auto& d = band(l, "APDETAIL");
  d.add(txt("?BACKSTRING", 0, 1000));
  // the line's description: a column of 2.3 inches (2.8 without a quantity), on as many lines as it needs
  d.add(txt("?DETAILSTRING", 1000, 2300)).wrap = report::Wrap::Grow;
  d.add(fld("?Quantity", "@n19.2b", 3300, 500));
  d.add(fld("?Amount", "@n-19.2b", 3800, 1000));
  d.add(fld("?Tax", "@n-19.2b", 4800, 1000));
  d.add(fld("?Net", "@n-19.2b", 5800, 1000));

  auto& ph = band(l, "PAIDHEADING", kLine + 30);
  ph.add(txt("?Caption", 1000, 2300, "Payment Information:", true));
  ph.add(txt("?RetCaption", 3800, 1000, "Retention", true, Align::Right));
  ph.add(txt("?DiscCaption", 4800, 1000, "Discount", true, Align::Right));
  ph.add(txt("?AmtCaption", 5800, 1000, "Amount", true, Align::Right));
  ph.add(report::lineControl("?Rule", 1000, kLine + 20, 5800, 0));
  auto& pl = band(l, "PAIDLINE");
  pl.add(txt("?Check", 1000, 2800));
  pl.add(fld("?Retention", "@n-19.2b", 3800, 1000));
  pl.add(fld("?Discount", "@n-19.2b", 4800, 1000));
  pl.add(fld("?CheckAmount", "@n-19.2b", 5800, 1000));

  for (auto [name, caption] : {std::pair{"INVOICETOTAL", "Total Amount Remaining:"}, {"SELECTED", "Amount Selected for Payment:"},
                               {"RETSELECTED", "Retention Selected for Payment:"}}) {
    auto& t = band(l, name, kLine + 30);
    if (std::string(name) == "INVOICETOTAL") t.add(report::lineControl("?Rule", 5800, 10, 1000, 0));
    t.add(report::textControl("?Caption", caption, 3300, 25, 2400, kLine, an::agingFont(8, true), Align::Right));
    t.add(report::fieldControl("?Value", "@n-19.2", 5800, 25, 1000, kLine, an::agingFont(8, true), Align::Right));
  }
  for (const char* name : {"VENDORTOTALS", "REPORTTOTALS"}) an::agingBlock(l, name, true);
  for (const char* name : {"VENDORTOTALSNOPAID", "PAGEBREAKNOPAID", "REPORTTOTALSNOPAID"}) an::agingBlock(l, name, false);
  an::amountLineBand(l, "VENDORSELECTED", "Amount Selected for Payment:");
  an::amountLineBand(l, "TSFPTOTAL", "Total Selected for Payment:");
  an::agingFooter(l, limits);
  return l;
}

class DetailAgingReport : public an::AgingFormatReport {
 public:
  DetailAgingReport() : AgingFormatReport(kDetailTitle) {
    headerCaptions_ = {"Invoice #\tStatus\tDates\tAdjustments\t\t\tDetail Information"};
  }
  std::string ProcedureName() const override { return "PrintAPAgingDetail"; }

 private:
  void Produce(const APLimitsRecord& chosen) override {
    APLimitsRecord f = chosen;
    const an::PickedLists picked = start(f, f.DuplicateAmount != 0);
    makeReport(detailLayout(limits_), f, true);
    bars_ = f.ColorBars && f.BarColor > 0;
    barFill_ = ReportRgb(f.BarColor);
    counter_ = 0;
    if (!f.SeparateByJob) exportHeader("");
    an::SelectionContext c = context(picked);
    c.inactiveNotVoids = true;
    c.progress = [&](size_t done, size_t total) { progressTo(done, total); };
    const bool paid = f.PayStatusPaid != 0;
    an::StandardSink sink;
    sink.rows = true;
    sink.sectionStart = [&](const an::StandardSection& sec) {
      report_->layout().header.control("?JobTitle").text = sec.title;
      if (sec.byJob) exportHeader(sec.title);
    };
    sink.vendor = [&](const an::StandardSection&, const an::StandardVendor& v, const an::AgingSelection& rows) {
      vendorHeading(v, f);
      for (const an::AgingInvoice& r : rows.rows) invoice(r, rows, f);
      agingTotals(paid ? "VENDORTOTALS" : "VENDORTOTALSNOPAID", "Vendor Totals:", v.group, paid);
      exportAging("Vendor Totals:", v.group, paid, 0);
      if (v.selected != 0) amountLine("VENDORSELECTED", "\t\t\t\t\t\t\tAmount Selected for Payment:\t\t", v.selected, false);
      if (f.Overpayments) report_->pageBreak();
    };
    sink.sectionEnd = [&](const an::StandardSection& sec) {
      if (!sec.byJob) return;
      agingTotals("PAGEBREAKNOPAID", sec.totalsTitle, sec.totals, false);
      exportAging(sec.totalsTitle, sec.totals, false, 1);
      report_->pageBreak();
    };
    const an::StandardReport rep = an::streamStandard(f, c, false, sink);
    if (rep.empty()) return;
    report_->layout().header.control("?JobTitle").text = "";
    agingTotals(paid ? "REPORTTOTALS" : "REPORTTOTALSNOPAID", "Grand Totals this Report:", rep.totals, paid);
    exportAging("Grand Totals this Report:", rep.totals, paid, 2);
    if (rep.selected != 0) amountLine("TSFPTOTAL", "\t\t\t\t\t\t\tTotal Selected for Payment:\t\t", rep.selected, true);
  }

  void vendorHeading(const an::StandardVendor& v, const APLimitsRecord& f) {
    auto& vh = report_->band("VENDORHEADING");
    plain(vh);
    vh.set("?PQVENDORNAME", v.plainName.substr(0, 30));
    vh.set("?PQVENDORID", std::to_string(v.vendorId));
    vh.set("?PQPHONE", v.phone);
    report_->print("VENDORHEADING");
    lines_.push_back(v.plainName + "\t\tVendor # " + std::to_string(v.vendorId) + "\t\t" + v.phone);
    lines_.push_back(std::string(80, '-'));
    counter_ = 0;
    if (f.SelectedInvoices) insurance(v.vendorId);
  }

  void print(const char* name) {
    auto& b = report_->band(name);
    shade(b);
    report_->print(name);
  }

  // The status texts of an invoice: STATFLAG and CHECKNUMBER.
  static std::pair<std::string, std::string> status(const an::AgingInvoice& r) {
    const Cents A = r.approved, R = r.retention, RB = r.retentionBillingsApplied, P = r.payments;
    const Cents S = r.pendingPayments + r.discountToBePosted;
    const bool open = r.payStatus == "O" || r.payStatus == "U";
    const std::string paidOn = "on " + date01(r.paidDate);
    if (r.voided && r.voided < r.invoiceId) return {"Voids Ref #" + std::to_string(r.voided), ""};
    if (r.voided) return {"Voided by Ref #" + std::to_string(r.voided), r.voidReason};
    if (open && (r.pendingPayments != 0 || (r.retentionToBePosted != 0 && r.payStatus != "U"))) {
      const bool whole = S == A - R - P || S == A - R - P - r.discountTaken || S == A - R - P - RB;
      return {whole ? "SELECTED" : "PARTIAL PAY", ""};
    }
    if (open && ((A - P == R && R - RB != 0) || r.prepaid)) return {"Paid " + r.checkNo, paidOn};
    if (open) return {"OPEN", ""};
    if (r.payStatus == "P") return {"Paid " + r.checkNo, paidOn};
    return {"", ""};
  }

  std::string jobName(const std::string& id) {
    auto it = jobNames_.find(id);
    if (it != jobNames_.end()) return it->second;
    return jobNames_.emplace(id, twkap::jobName(id)).first->second;
  }
  std::string periodLabel(uint16_t fp) {
    auto it = periods_.find(fp);
    if (it != periods_.end()) return it->second;
    return periods_.emplace(fp, an::periodLabel(fp)).first->second;
  }

  void invoice(const an::AgingInvoice& r, const an::AgingSelection& s, const APLimitsRecord& f) {
    const auto [statFlag, checkNumber] = status(r);
    const std::string type = r.type == "T" ? "Trade" : r.type == "S" ? "Subcontractor" : r.type == "R" ? "Retention" : "";
    const std::string onHold = r.hold ? "ON HOLD!!!" : "";
    std::string dueDays, discountDays, discExp;
    if (r.dueDate)
      dueDays = r.dueDate < today_ ? "-" + lower(an::ageText(r.dueDate, today_)) : lower(an::ageText(today_, r.dueDate));
    if (r.discountExpires) {
      if (r.discountExpires < today_) {
        discountDays = "-" + an::ageText(r.discountExpires, today_);
        if (r.discount != 0) discExp = "X";
      } else {
        discountDays = an::ageText(today_, r.discountExpires);
      }
    }
    std::string newJob, newCostCode;
    if (!r.jobId.empty()) {
      if (r.type == "T") {
        newJob = "Default Job: " + r.jobId + " - " + jobName(r.jobId);
      } else {
        newJob = "Job ID: " + r.jobId + " - " + jobName(r.jobId);
        newCostCode = "Cost Code: " + r.costCode + " - " + an::costCodeText(r.jobId, r.costCode);
      }
    }
    const std::string period = periodLabel(r.fpPosted);
    auto& h1 = report_->band("INVOICEHEADER");
    h1.set("?PQINVOICENO", r.invoiceNo);
    h1.set("?TYPEFLAG", type);
    h1.set("?PeriodLabel", "Period: " + period);
    h1.set("?PQAPPROVEDAMOUNT", money(r.approved));
    h1.set("?PONumber", "PO Number: " + r.purchaseOrderId);
    print("INVOICEHEADER");
    auto& h2 = report_->band("INVOICEHEADER2");
    h2.set("?STATFLAG", statFlag);
    h2.set("?Dated", "Dated: " + date01(r.invoiceDate));
    h2.set("?PQDISCOUNT", money(r.discount));
    h2.set("?DISCEXP", discExp);
    h2.set("?PQDUEDATE", std::to_string(r.dueDate));
    h2.set("?DUEDAYS", dueDays);
    h2.set("?PQDISCOUNTEXPIRES", std::to_string(r.discountExpires));
    h2.set("?DISCOUNTDAYS", discountDays);
    print("INVOICEHEADER2");
    auto& h3 = report_->band("INVOICEHEADER3");
    h3.set("?ONHOLD", onHold);
    h3.set("?CHECKNUMBER", checkNumber);
    h3.set("?PQRETENTION", money(r.retention));
    h3.set("?NEWJOBID", newJob);
    print("INVOICEHEADER3");
    auto& h4 = report_->band("INVOICEHEADER4");
    h4.set("?Reference", "Reference # " + std::to_string(r.invoiceId));
    h4.set("?PQNOTAPPROVED", money(r.notApproved));
    h4.set("?NEWCOSTCODE", newCostCode);
    print("INVOICEHEADER4");
    if (!r.disputedReason.empty()) {
      report_->band("DISPUTEDREASON").set("?PQDISUPTEDREASON", r.disputedReason);
      print("DISPUTEDREASON");
    }
    print("LINE");
    lines_.push_back(r.invoiceNo + "\t" + type + "\tPeriod: " + period + "\tAmount:\t" + exported(r.approved) +
                     "\tPO Number: " + r.purchaseOrderId + "\tInvoice Due:\t\tDiscount Expires:");
    lines_.push_back("\t" + statFlag + "\tDated: " + exportedDate(r.invoiceDate) + "\tDiscount:\t" + exported(r.discount) +
                     "\t\t" + exportedDate(r.dueDate) + "\t" + dueDays + "\t" + exportedDate(r.discountExpires) + "\t" +
                     discountDays);
    lines_.push_back(onHold + "\t" + checkNumber + "\t\tRetainage:\t" + exported(r.retention) + "\t" + newJob);
    lines_.push_back("\tReference # " + std::to_string(r.invoiceId) + "\t\tNot App:\t" + exported(r.notApproved) + "\t" +
                     newCostCode);
    lines_.push_back("\t\t" + r.disputedReason);

    invoiceLines(r);
    if (!r.voided) {
      bool first = true;
      for (const an::CheckPayment* p : s.checksOf(r.invoiceId)) {
        if (first) {
          print("PAIDHEADING");
          lines_.push_back("\t\t\t\t\tPayment Information:\t\tRetention\tDiscount\tAmount");
          first = false;
        }
        auto& pl = report_->band("PAIDLINE");
        const std::string check = "CK# " + p->checkNo + " " + date01(p->date);
        pl.set("?Check", check);
        pl.set("?Retention", money(p->retention));
        pl.set("?Discount", money(p->discount));
        pl.set("?CheckAmount", money(p->amount));
        print("PAIDLINE");
        lines_.push_back("\t\t\t\t\t" + check + "\t\t" + exported(p->retention) + "\t" + exported(p->discount) + "\t" +
                         exported(p->amount));
      }
    }
    const Cents open = r.approved - r.apipAmount - r.apipDiscount - r.retentionBillingsApplied;
    valueLine("INVOICETOTAL", "Total Amount Remaining:", open);
    if (r.pendingPayments != 0)
      valueLine("SELECTED", "Amount Selected for Payment:", r.pendingPayments + r.discountToBePosted);
    if (r.retentionToBePosted != 0 && r.payStatus != "U")
      valueLine("RETSELECTED", "Retention Selected for Payment:", r.retentionToBePosted);
    report_->print("LINE");
    lines_.push_back(std::string(200, '-'));
    (void)f;
  }

  void valueLine(const char* name, const std::string& caption, Cents value) {
    report_->band(name).set("?Value", money(value));
    print(name);
    lines_.push_back("\t\t\t\t\t\t\t" + caption + "\t\t" + exported(value));
    lines_.push_back("");
  }

  // The invoice's lines, then its backcharge.
  void invoiceLines(const an::AgingInvoice& r) {
    bool first = true;
    auto& b = report_->band("APDETAIL");
    for (const APDetailRecord& l : postedLines(r.invoiceId)) {
      if (first) {
        print("APDETAILHEADING");
        lines_.push_back("\t\t\t\tInvoice Detail:\t\tQuantity\tGross\tTax\tNet");
        first = false;
      }
      std::string text = rt::clip(l.AccountDisplay.str());
      const std::string kind = rt::clip(l.DetailType.str());
      if (kind == "G/L Account") text += "A";
      if (kind == "Job") text += " " + an::costCodeText(rt::clip(l.JobID.str()), rt::clip(l.CostCode.str()));
      if (!rt::clip(l.Description.str()).empty()) text += " - " + rt::clip(l.Description.str());
      const bool hasQty = !l.Quantity.value().isZero();
      b.control("?DETAILSTRING").width = hasQty ? 2300 : 2800;
      b.set("?BACKSTRING", "");
      b.set("?DETAILSTRING", text);
      b.set("?Quantity", l.Quantity.value().toString());
      b.set("?Amount", l.Amount.value().toString());
      b.set("?Tax", l.TaxAmount.value().toString());
      b.set("?Net", l.TotalAmount.value().toString());
      print("APDETAIL");
      const std::string qty = hasQty ? rt::clip(rt::format(l.Quantity.value(), "@n-19.2")) : "";
      lines_.push_back("\t\t\t\t\t" + text + "\t" + qty + "\t" + exported(cents(l.Amount)) + "\t" +
                       exported(cents(l.TaxAmount)) + "\t" + exported(cents(l.TotalAmount)));
    }
    if (r.backCharged != 0) {
      // a job backcharge is its job and cost code run together: the job (of the company's job id
      // length) set in ten places, then the cost code
      std::string account = r.backChargeAccount;
      if (r.backChargeType == "Job") {
        const size_t jobLen = JobIDLen;
        account = r.backChargeAccount.substr(0, jobLen);
        account.resize(10, ' ');
        account += r.backChargeAccount.size() > jobLen ? r.backChargeAccount.substr(jobLen, 14) : "";
      }
      b.control("?DETAILSTRING").width = 2800;
      b.set("?BACKSTRING", "Backcharge");
      b.set("?DETAILSTRING", rt::clip(account));
      b.set("?Quantity", "0");
      b.set("?Amount", money(-r.backCharged));
      b.set("?Tax", "0");
      b.set("?Net", "0");
      print("APDETAIL");
      lines_.push_back("\t\tBackcharge\t\t\t" + rt::clip(account) + "\t\t" + exported(-r.backCharged) + "\t\t");
    }
  }

  std::map<std::string, std::string> jobNames_;
  std::map<uint16_t, std::string> periods_;
};

}  // namespace

void PrintAPAgingDetail() {
  DetailAgingReport r;
  RunReport(r);
}

TWKAP_EXPORT("", 0, "Detailed Aging Report", PrintAPAgingDetail);

}  // namespace twkap
