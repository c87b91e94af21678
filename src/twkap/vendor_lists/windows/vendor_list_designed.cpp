// The user-designed vendor list: every vendor on the company's own vendor list form (its file in the
// company's form folder, or the built-in list until one is drawn), in the form's order and through
// its filter, with the report frame's preview, PDF and e-mail; and the designer of that form.
#include <filesystem>
#include <memory>

#include "designer/runtime.h"
#include "report/preview.h"
#include "report/report.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/frame/windows/pdf_report.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/purchase_orders/printing/windows/designed_reports.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/vendor_lists/vendor_list_fields.h"
#include "twkap/vendor_lists/windows/vendor_list_windows.h"
#include "twkap/windows/exports.h"
#include "ui/services.h"

namespace twkap {

namespace {

namespace vl = vendor_lists;

const designer::FieldList& fieldList() {
  static const designer::FieldList list = designedFieldList(vl::kVendorListFormReport, vl::vendorListFields());
  return list;
}

// The list a company prints before it has drawn its own, and the form its designer starts from:
// each vendor's number, name, city, phone and contact, by name.
designer::Form defaultForm() {
  designer::Form f;
  f.reportType = vl::kVendorListFormReport;
  f.name = "Vendor List";
  f.order = "APV:VendorName";
  f.font = designer::Font{.face = "Arial", .size = 8};
  using K = designer::ItemKind;
  designer::Band header{designer::BandKind::Header, "Header", 650, std::nullopt, {}};
  designer::Item title = formItem(K::Text, "Vendor List", 0, 4000);
  title.height = 300;
  title.font = designer::Font{.face = "Arial", .size = 14, .bold = true};
  header.items.push_back(title);
  header.items.push_back(formItem(K::Field, "CompanyName", 4500, 3500, "", designer::Align::Right));
  const std::pair<const char*, int> heads[] = {{"Vendor", 0}, {"Name", 800}, {"City", 3600}, {"Phone", 5300}, {"Contact", 6500}};
  for (const auto& [h, x] : heads) {
    designer::Item it = formItem(K::Text, h, x, 1000);
    it.y = 420;
    header.items.push_back(it);
  }
  designer::Band detail{designer::BandKind::Detail, "Vendor", 190, std::nullopt, {}};
  detail.items = {formItem(K::Field, "APV:VendorID", 0, 700, "@n_6"), formItem(K::Field, "APV:VendorName", 800, 2700, "@s50"),
                  formItem(K::Field, "APV:City", 3600, 1600, "@s30"), formItem(K::Field, "APV:Phone", 5300, 1150, "@s20"),
                  formItem(K::Field, "APV:Contact", 6500, 1500, "@s40")};
  f.bands = {header, detail};
  return f;
}

CompanyForm companyListForm(const vl::VendorListData& data) {
  return companyForm({.fileName = vl::kDefaultVendorListForm,
                      .name = "vendor list form",
                      .builtIn = defaultForm,
                      .checkType = true,
                      .mend = ""},
                     fieldList(), data.bindings());
}

class DesignedList : public DesignedReportHost {
 public:
  DesignedList() {
    form_ = std::move(companyListForm(data_).compiled);
    pdfTitle_ = "Vendor List";   // its PDF names itself, made by the suite
  }
  std::string ProcedureName() const override { return vl::kVendorListFormReport; }
  std::string PrimaryFileName() const override { return "APVendor"; }
  long PrimaryRecordCount() override { return long(vl::allVendors().size()); }
  bool OpenView() override {
    rows_ = vl::allVendors();
    data_.companyName = CompanyName.str();
    // no vendor through the form's filter: "No records found!" with the form's name, and nothing more
    told_ = !anyDesignedRowPasses(*form_, rows_.size(), [this](size_t i) { data_.vendor = rows_[i]; });
    return true;
  }
  void PrintRecord() override {
    printDesignedRows(*form_, *report_, rows_.size(), [this](size_t i) { data_.vendor = rows_[i]; });
  }
  void EndReport() override {
    if (report_) report_->end();
  }
  std::string DefaultPdfName() const override { return DataFolderFile("Vendor List.pdf"); }

 private:
  vl::VendorListData data_;
  std::vector<APVendorRecord> rows_;
};

}  // namespace

void PrintVendorListFM() {
  {
    vl::VendorListData probe;
    const CompanyForm f = companyListForm(probe);
    if (!f.problem.empty() && !f.title.empty()) {
      // a form of another report
      ui::beep();
      ui::message(f.problem, f.title, ui::Icon::Hand);
      GlobalResponse = 2;
      return;
    }
    if (!f.problem.empty()) {
      ui::message(f.problem + "|Mend the form in the Vendor List Designer (menu Reports).", "Vendor List", ui::Icon::Exclamation);
      GlobalResponse = 2;
      return;
    }
  }
  PDFFileName = DataFolderFile("Vendor List.pdf");
  EmailMe = 0;
  DesignedList r;
  RunReport(r);
}

void DesignVendorListForm() {
  // the designed list decides what every vendor list printed from it shows
  if (!check_layouts::mayChangeCheckSetup()) {
    ui::message("Only an administrator may change how the vendor list is printed.", "Access Denied", ui::Icon::Exclamation);
    return;
  }
  auto data = std::make_shared<vl::VendorListData>();
  const designer::Form blank = defaultForm();
  designPOForm("Vendor List Designer", fieldList(), data->bindings(), vl::kDefaultVendorListForm,
               [data](const designer::Form& f) {
                 previewDesignedForm(f, fieldList(), data->bindings(), "Vendor List", [&] {
                   const std::vector<APVendorRecord> rows = vl::allVendors();
                   data->vendor = rows.empty() ? APVendorRecord{} : rows.front();
                   data->companyName = CompanyName.str();
                 });
               },
               &blank);
}

TWKAP_EXPORT("&Reports", 510, "Vendor List (&Designed)", PrintVendorListFM);
TWKAP_EXPORT("&Reports", 520, "Vendor List D&esigner", DesignVendorListForm);

}  // namespace twkap
