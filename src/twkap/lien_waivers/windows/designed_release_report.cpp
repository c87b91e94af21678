// The user-designed lien release (PrintAPLienReleaseFM): the waivers of the caller's run on the
// form file a release type names in the Lien Waivers settings (layout 3), in the form's order and
// through its filter, with the report frame's preview, PDF and e-mail; and the form's designer for
// an administrator, whose test print fills the form from a sample waiver held in memory only.
#include <filesystem>
#include <memory>
#include <set>
#include <utility>

#include "designer/runtime.h"
#include "report/preview.h"
#include "report/report.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/lien_waivers/designed_release.h"
#include "twkap/lien_waivers/windows/release_forms.h"
#include "twkap/purchase_orders/printing/po_print_records.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/purchase_orders/printing/windows/designed_reports.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/windows/exports.h"
#include "ui/services.h"

namespace twkap::lien {

namespace {

const designer::FieldList& releaseFieldList() {
  static const designer::FieldList list = designedFieldList(kReleaseFormReport, releaseFormFields());
  return list;
}

// The waivers of one run on one designed form.
class DesignedRelease : public DesignedReportHost {
 public:
  DesignedRelease(const std::string& path, const ReleaseRequest& request) : request_(request) {
    data_.payerCustomerId = request.payerCustomer;
    try {
      CompanyForm f = compileFormFile(path, releaseFieldList(), data_.bindings());
      form_ = std::move(f.compiled);
      problem_ = f.problem;
      if (!f.title.empty()) problemTitle_ = f.title;
    } catch (const std::exception& e) {
      problem_ = "The lien release form \"" + path + "\" cannot be used:|" + e.what() +
                 "|Mend it in the Lien Release Form Designer (menu Reports).";
    }
  }
  const std::string& problem() const { return problem_; }
  const std::string& problemTitle() const { return problemTitle_; }

  std::string ProcedureName() const override { return kReleaseFormReport; }
  std::string PrimaryFileName() const override { return "APLien"; }
  long PrimaryRecordCount() override { return static_cast<long>(rows_.size()); }
  bool OpenView() override {
    rows_ = releaseFormRows(request_.ids, request_.runFilter);
    told_ = !anyDesignedRowPasses(*form_, rows_.size(), [this](size_t i) { data_.load(rows_[i]); });
    return true;
  }
  void PrintRecord() override {
    printDesignedRows(*form_, *report_, rows_.size(), [this](size_t i) { data_.load(rows_[i]); });
  }
  std::string DefaultPdfName() const override { return DataFolderFile(kReleaseFormPdf); }
  void Export(const std::vector<std::string>&) override {}
  std::pair<std::string, std::string> PdfButtons() const override { return {"Email Waiver (pdf)", "Generate PDF File"}; }
  std::string AttachmentName() const override { return attachment_; }

  // The waiver goes to the vendor's contact at the vendor's e-mail address when the printed waivers
  // are one vendor's (a recipient the caller left in the mail globals stands), under a name made of
  // plain characters of the vendor's name and check; the user sees and may change both first.
  bool Email(const std::string& pdfFile) override {
    const std::string oldAddress = MM.ToAddress.str(), oldName = MM.ToName.str(), oldSubject = MM.Subject.str();
    const Recipient r = recipient();
    if (rt::clip(oldAddress).empty()) {
      MM.ToAddress = r.address;
      MM.ToName = r.name;
    }
    if (rt::clip(oldSubject).empty()) MM.Subject = r.subject;
    attachment_ = r.attachment;
    const bool sent = StandardReportHost::Email(pdfFile);
    MM.Subject = oldSubject;
    if (!sent) {
      MM.ToAddress = oldAddress;
      MM.ToName = oldName;
    }
    return sent;
  }

 private:
  struct Recipient {
    std::string address, name, subject = "Lien Waiver", attachment = "Lien Waivers.pdf";
  };
  // Who the printed waivers go to: the vendor of every waiver the form's filter lets through.
  Recipient recipient() {
    Recipient r;
    std::set<uint32_t> vendors;
    std::set<std::string> checks;
    APVendorRecord vendor;
    for (size_t i = 0; i < rows_.size(); ++i) {
      data_.load(rows_[i]);
      if (!form_->passes()) continue;
      vendors.insert(data_.waiver.VendorID);
      checks.insert(rt::clip(data_.waiver.CheckNumber.str()));
      vendor = data_.vendor;
    }
    if (vendors.size() != 1 || *vendors.begin() == 0) return r;
    const std::string name = rt::clip(vendor.VendorName.str());
    r.address = rt::clip(vendor.Email.str());
    r.name = rt::clip(vendor.Contact.str()).empty() ? name : rt::clip(vendor.Contact.str());
    r.subject = "Lien Waiver - " + name;
    const std::string safe =
        po_print::safeName("Lien Waiver " + name + (checks.size() == 1 ? " Check " + *checks.begin() : std::string()));
    r.attachment = (safe.empty() ? std::string("Lien Waiver") : safe) + ".pdf";
    return r;
  }
  std::string attachment_;
  ReleaseRequest request_;
  std::string problem_, problemTitle_ = "Lien Release";
  ReleaseFormData data_;
  std::vector<ReleaseFormRow> rows_;
};

// The form file the designer opens: the first release type's designed form, else the default.
std::string designedFormName() {
  const Settings s = readSettings(false);
  for (ReleaseType t : kReleaseOrder)
    if (s.codes[int(t)] == 3 && !rt::clip(s.files[int(t)]).empty()) return rt::clip(s.files[int(t)]);
  return kDefaultReleaseForm;
}

}  // namespace

int printDesignedRelease(const std::string& file, const ReleaseRequest& request) {
  const check_layouts::CheckFormFile named = check_layouts::checkFormFileName(DataPath.str(), file);
  std::error_code ec;
  if (!named.problem.empty() || !std::filesystem::is_regular_file(named.path, ec)) {
    ui::message("Sheetsmith filename: " + rt::clip(file) + " does not exist.", "", ui::Icon::Information);
    return 2;
  }
  const check_layouts::CheckFormFile found = check_layouts::existingCheckFormFile(DataPath.str(), file, "the lien release", "lien release form");
  if (!found.problem.empty()) {
    ui::message(found.problem, "Lien Release", ui::Icon::Exclamation);
    return 2;
  }
  DesignedRelease run(found.path, request);
  if (!run.problem().empty()) {
    ui::beep();
    ui::message(run.problem(), run.problemTitle(), ui::Icon::Hand);
    return 2;
  }
  PDFFileName = DataFolderFile(kReleaseFormPdf);
  EmailMe = 0;
  return RunReport(run);
}

}  // namespace twkap::lien

namespace twkap {

void DesignAPLienReleaseForm() { DesignAPLienReleaseForm(lien::designedFormName()); }

void DesignAPLienReleaseForm(const std::string& file) {
  auto data = std::make_shared<lien::ReleaseFormData>();
  designer::Form blank;
  blank.reportType = lien::kReleaseFormReport;
  blank.name = "Lien Release";
  blank.filter = "";
  blank.bands.push_back(designer::Band{designer::BandKind::Detail, "Release", 9000, std::nullopt, {}});
  designPOForm("Lien Release Form Designer", lien::releaseFieldList(), data->bindings(), file,
               [data](const designer::Form& f) {
                 previewDesignedForm(f, lien::releaseFieldList(), data->bindings(), "Lien Release", [&] {
                   // a sample waiver, in memory only: nothing is written to the company's waivers
                   data->waiver = APLienRecord{};
                   data->cost = JCCostRecord{};
                   data->job = JCHeaderRecord{};
                   data->customer = ARCustRecord{};
                   data->vendor = APVendorRecord{};
                   data->waiver.CheckNumber = "999TEST";
                   data->waiver.Amount = *rt::Decimal::parse("99999.99");
                   data->waiver.CheckDate = data->waiver.CutoffDate = rt::today();
                   data->payer[0] = rt::clip(CompanyName.str());
                   data->payeeName = "Sample Subcontractor";
                   data->amountInWords = "Ninety-Nine Thousand Nine Hundred Ninety-Nine and 99/100 Dollars";
                 });
               },
               &blank, "the lien release forms");
}

void PrintAPLienReleaseFM() {
  // print (0) or design, asked once: the switch is back to print at once
  const uint8_t design = FRB::ReportEditAction;
  FRB::ReportEditAction = 0;
  // the caller's folder and file name, with a separator between them when the folder has none
  const std::string folder = rt::clip(FRB::ReportSearchPath), name = rt::clip(FRB::ReportFileName);
  std::string file = name;
  if (!folder.empty() && !name.empty())
    file = folder + (folder.back() == '/' || folder.back() == '\\' ? "" : "/") + name;
  if (design != 0) {
    DesignAPLienReleaseForm(file);
    return;
  }
  // the waivers the caller marked, whatever run they belong to: the form's own filter chooses
  lien::ReleaseRequest request;
  request.runFilter = -1;
  Local<APLienRecord> w("APLien");
  w.acc.SetFile();
  while (w.acc.TryNext() == db::Level::Benign)
    if (w.buf.Print == 1) request.ids.push_back(w.buf.RecordID);
  lien::printDesignedRelease(file, request);
}

TWKAP_EXPORT("&Reports", 452, "Lien Release Form &Designer", DesignAPLienReleaseForm);
TWKAP_EXPORT("", 0, "Designed Lien Release", PrintAPLienReleaseFM);

}  // namespace twkap
