// What the module's user-designed reports (the PO listing, the posted invoice analysis, the lien
// release, the vendor list) share: the field list a designer offers, the items of a built-in form,
// and printing a set of rows through a compiled form.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "designer/runtime.h"
#include "report/report.h"
#include "twkap/frame/windows/report_output.h"

namespace twkap {

// The designer's field list of a report: each field the report offers, with its caption, picture
// and group.
template <class Fields>
designer::FieldList designedFieldList(const std::string& reportType, const Fields& fields) {
  designer::FieldList l;
  l.reportType = reportType;
  for (const auto& f : fields) l.fields.push_back({f.name, f.caption, f.picture, f.group, std::nullopt, 0});
  return l;
}

// One item of a built-in form: a line's height, at the top of its band.
designer::Item formItem(designer::ItemKind kind, const std::string& value, int x, int width, const std::string& picture = "",
                        designer::Align align = designer::Align::Left);

// Prints `count` rows on the form, in its order and through its filter; `load` puts row i into the
// form's bound data. The report is ended.
void printDesignedRows(const designer::CompiledForm& form, report::Report& report, size_t count,
                       const std::function<void(size_t)>& load);

// Whether any of `count` rows passes the form's filter; when none does, says "No records found!"
// with the form's name.
bool anyDesignedRowPasses(const designer::CompiledForm& form, size_t count, const std::function<void(size_t)>& load);

// A designed report through the report frame: the whole run is one record, whose PrintRecord prints
// every row through the form. A run that said "No records found!" itself (told_) reads no record
// and says nothing more.
class DesignedReportHost : public StandardReportHost {
 public:
  long RecordsToProcess() override { return 1; }
  ReadResult NextRecord(long& size) override {
    size = 1;
    if (read_ || told_) return ReadResult::End;
    read_ = true;
    return ReadResult::Record;
  }
  void OpenReport() override { report_ = std::make_unique<report::Report>(form_->layout()); }
  void EndReport() override {}
  void Notify(const std::string& title, const std::string& text, const std::string& button) override {
    if (!told_) StandardReportHost::Notify(title, text, button);
  }
  std::vector<std::string> Pages() override { return report_ ? report_->pages() : std::vector<std::string>{}; }
  int Copies() const override { return report_ ? report_->copies() : 1; }
  bool OffersExport() const override { return false; }
  // A designed report's PDF names itself: its title (pdfTitle_) and the suite as its creator.
  bool WritePdf(const std::vector<std::string>& pages, const std::string& fileName, bool view) override;

 protected:
  std::string pdfTitle_;
  bool read_ = false, told_ = false;
  std::unique_ptr<designer::CompiledForm> form_;
  std::unique_ptr<report::Report> report_;
};

// A designed form's PDF under its title, with the suite as its creator (a failure said in words).
bool writeDesignedPdf(bool landscape, const std::vector<std::string>& pages, const std::string& fileName, bool view,
                      const std::string& title);

// A company's designed form ready to print, or why it cannot be used and the message's title.
struct CompanyForm {
  std::unique_ptr<designer::CompiledForm> compiled;
  std::string problem, title;
};

// How the company's form of a report is found and compiled.
struct CompanyFormSource {
  std::string fileName;                    // the file in the company's form folder
  std::string name;                        // what the form is, as messages name it ("vendor list form")
  std::function<designer::Form()> builtIn; // the form printed while there is no file of that name yet
  bool checkType = false;                  // refuse a form of another report with the type it holds
  std::string mend;                        // added to a problem: where to mend the form ("" for none)
};

// The company's form: its file, the built-in form when there is none yet, or why it cannot be used.
CompanyForm companyForm(const CompanyFormSource& source, const designer::FieldList& fields, const rt::Bindings& bindings);

// The form file at `path` compiled for the report of `fields`; a form of another report is refused
// with the type it holds ("Different report type"). Throws what loading and compiling throw.
CompanyForm compileFormFile(const std::string& path, const designer::FieldList& fields, const rt::Bindings& bindings);

// A designer's test print: the drawn form filled by `fill` once, in a preview titled `title`.
void previewDesignedForm(const designer::Form& drawn, const designer::FieldList& fields, const rt::Bindings& bindings,
                         const std::string& title, const std::function<void()>& fill);

}  // namespace twkap
