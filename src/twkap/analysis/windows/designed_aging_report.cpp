// The user-designed posted invoice analysis (PrintAPAgingFM): the open posted invoices with their
// lines and aging figures on the company's designed form (PostedInvoiceAnalysis.twkform in the
// company's form folder, a built-in form until the company draws its own), in the form's order and
// through its filter, with the report frame's preview, PDF and e-mail; and the form's designer for
// an administrator.
#include <filesystem>
#include <memory>

#include "designer/runtime.h"
#include "report/preview.h"
#include "report/report.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/analysis/designed_aging.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/purchase_orders/printing/windows/designed_reports.h"
#include "twkap/shared/globals.h"
#include "twkap/windows/exports.h"
#include "ui/services.h"

namespace twkap {

namespace {

namespace an = analysis;

const designer::FieldList& agingFieldList() {
  static const designer::FieldList list = designedFieldList(an::kAgingFormReport, an::agingFormFields());
  return list;
}

// The form a company prints before it has drawn its own, and the one its designer starts from: one
// line per open invoice (the invoice's first row) by vendor name, with its aging columns; each
// vendor's totals in a group footer that breaks on the vendor, and the report's totals in a group
// footer of the whole report.  The totals are the form's own sums of the invoices' figures.
designer::Form defaultAgingForm() {
  designer::Form f;
  f.reportType = an::kAgingFormReport;
  f.name = an::kAgingFormTitle;
  f.order = "APV:VendorName,APV:VendorID,API:DueDate,API:InvoiceNo";
  f.filter = "FirstLine = 1";
  f.font = designer::Font{.face = "Arial", .size = 8};
  using K = designer::ItemKind;
  const auto right = designer::Align::Right;
  designer::Band header{designer::BandKind::Header, "Header", 700, std::nullopt, {}};
  designer::Item title = formItem(K::Text, an::kAgingFormTitle, 0, 4200);
  title.height = 300;
  title.font = designer::Font{.face = "Arial", .size = 14, .bold = true};
  header.items.push_back(title);
  header.items.push_back(formItem(K::Field, "CompanyName", 4300, 3500, "@s50", right));
  designer::Item asOf = formItem(K::Field, "AsOfDate", 4300, 3500, "@d1", right);
  asOf.y = 200;
  header.items.push_back(asOf);
  // the vendor on a line of its own above its invoices; each invoice's number and due date, then its
  // six figures in columns wide enough for -999,999,999.99
  constexpr int kFigures = 2400, kFigure = 900;
  const std::pair<const char*, int> heads[] = {{"Invoice", 0}, {"Due", 1650}};
  for (const auto& [h, x] : heads) {
    designer::Item it = formItem(K::Text, h, x, 700);
    it.y = 480;
    header.items.push_back(it);
  }
  const char* columns[] = {"Current", "30 Days", "60 Days", "90 Days", "Over 90", "Gross Due"};
  for (int i = 0; i < 6; ++i) {
    designer::Item it = formItem(K::Text, columns[i], kFigures + i * kFigure, kFigure - 20, "", right);
    it.y = 480;
    header.items.push_back(it);
  }
  designer::Band vendor{designer::BandKind::GroupHeader, "Vendor", 220, std::nullopt, {}, "APV:VendorID"};
  {
    designer::Item who = formItem(K::Field, "APV:VendorName", 0, 7800, "@s50");
    who.font = designer::Font{.face = "Arial", .size = 8, .bold = true};
    vendor.items.push_back(who);
  }
  designer::Band detail{designer::BandKind::Detail, "Invoice", 190, std::nullopt, {}};
  detail.items = {formItem(K::Field, "API:InvoiceNo", 0, 1600, "@s30"), formItem(K::Field, "API:DueDate", 1650, 700, "@d1")};
  const char* figures[] = {"InvoiceCurrent", "InvoiceDays30", "InvoiceDays60", "InvoiceDays90", "InvoiceOver90", "InvoiceGrossDue"};
  for (int i = 0; i < 6; ++i)
    detail.items.push_back(formItem(K::Field, figures[i], kFigures + i * kFigure, kFigure - 20, "@n-17.2", right));
  // the sums of the invoice figures over a group, under a rule
  auto totals = [&](const std::string& name, const std::string& on, const std::string& caption) {
    designer::Band b{designer::BandKind::GroupFooter, name, 300, std::nullopt, {}, on};
    designer::Item rule = formItem(K::Line, "", kFigures, 6 * kFigure - 20);
    rule.height = 0;
    rule.y = 20;
    b.items.push_back(rule);
    designer::Item label = formItem(K::Text, caption, 0, 1600);
    label.y = 50;
    label.font = designer::Font{.face = "Arial", .size = 8, .bold = true};
    b.items.push_back(label);
    for (int i = 0; i < 6; ++i) {
      designer::Item sum = formItem(K::Field, figures[i], kFigures + i * kFigure, kFigure - 20, "@n-17.2", right);
      sum.y = 50;
      sum.total = designer::Total::Sum;
      b.items.push_back(sum);
    }
    return b;
  };
  f.bands = {header, vendor, detail, totals("Vendor Totals", "APV:VendorID", "Vendor Totals:"), totals("Report Totals", "", "Report Totals:")};
  return f;
}

// The company's form: its file, the built-in form when there is none yet, or why it cannot be used
// (another report's form is refused with the type it holds).
CompanyForm companyAgingForm(const an::AgingFormData& data) {
  CompanyForm out = companyForm({.fileName = an::kAgingFormFile,
                                 .name = "posted invoice analysis form",
                                 .builtIn = defaultAgingForm,
                                 .checkType = true,
                                 .mend = "|Mend the form in the Posted Invoice Analysis Designer (menu Reports)."},
                                agingFieldList(), data.bindings());
  if (out.title.empty()) out.title = "Posted Invoice Analysis";
  return out;
}

// The rows on the company's form, through the report frame.  The rows are read in OpenView; a form
// whose filter lets none through says "No records found!" with the form's name.
class DesignedAgingReport : public DesignedReportHost {
 public:
  DesignedAgingReport() {
    CompanyForm f = companyAgingForm(data_);
    form_ = std::move(f.compiled);
    problem_ = f.problem;
    title_ = f.title;
    pdfTitle_ = "AP Posted Invoice Analysis";
  }
  // Why the company's form cannot print, and the message's title; empty when it can.
  const std::string& problem() const { return problem_; }
  const std::string& problemTitle() const { return title_; }
  std::string ProcedureName() const override { return an::kAgingFormReport; }
  std::string PrimaryFileName() const override { return "APVendor"; }
  long PrimaryRecordCount() override { return static_cast<long>(rows_.rows.size()); }
  bool OpenView() override {
    rows_ = an::agingFormRows(rt::today());
    told_ = !anyDesignedRowPasses(*form_, rows_.rows.size(), [this](size_t i) { data_.load(rows_.rows[i], rows_); });
    return true;
  }
  void PrintRecord() override {
    printDesignedRows(*form_, *report_, rows_.rows.size(), [this](size_t i) { data_.load(rows_.rows[i], rows_); });
  }
  std::string DefaultPdfName() const override { return DataFolderFile(an::kAgingFormPdf); }

 private:
  std::string problem_, title_;
  an::AgingFormData data_;
  an::AgingFormRows rows_;
};

}  // namespace

void PrintAPAgingFM() {
  DesignedAgingReport r;
  if (!r.problem().empty()) {
    ui::beep();
    ui::message(r.problem(), r.problemTitle(), ui::Icon::Hand);
    GlobalResponse = RequestCancelled;
    return;
  }
  PDFFileName = DataFolderFile(an::kAgingFormPdf);
  EmailMe = 0;
  RunReport(r);
}

void DesignAPAgingForm() {
  auto data = std::make_shared<an::AgingFormData>();
  const designer::Form blank = defaultAgingForm();
  designPOForm("Posted Invoice Analysis Designer", agingFieldList(), data->bindings(), an::kAgingFormFile,
               [data](const designer::Form& f) {
                 previewDesignedForm(f, agingFieldList(), data->bindings(), an::kAgingFormTitle, [&] {
                   const an::AgingFormRows rows = an::agingFormRows(rt::today());
                   if (!rows.rows.empty()) data->load(rows.rows.front(), rows);
                 });
               },
               &blank, "the posted invoice analysis form");
}

TWKAP_EXPORT("&Reports", 102, "Posted Invoice Analysis (&Designed)", PrintAPAgingFM);
TWKAP_EXPORT("&Reports", 104, "Posted Invoice Analysis D&esigner", DesignAPAgingForm);

}  // namespace twkap
