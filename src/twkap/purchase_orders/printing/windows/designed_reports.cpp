/*
 * Takes a user-designed form from its file, or from the built-in form, to printed rows, a preview
 * or a PDF. companyForm settles which form applies and hands back either a compiled form or a
 * problem text. The row functions then work through shared bound data: the caller's load puts one
 * row there, and the compiled form reads it when it tests or prints that row. The filter has to be
 * open before the first row is tested, so both row functions see to that first.
 */
#include "twkap/purchase_orders/printing/windows/designed_reports.h"

#include <filesystem>

#include "report/preview.h"
#include "rt/text.h"
#include "twkap/frame/windows/pdf_report.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/shared/globals.h"
#include "ui/services.h"

namespace twkap {

designer::Item formItem(designer::ItemKind kind, const std::string& value, int x, int width, const std::string& picture,
                        designer::Align align) {
  designer::Item it;
  it.kind = kind;
  it.value = value;
  it.x = x;
  it.width = width;
  it.height = 170;
  it.picture = picture;
  it.align = align;
  return it;
}

namespace {
// A filter written "=expression" is worked out once, as the run opens; one that cannot be worked
// out selects nothing, after saying why (the reason and the filter's text).
void openDesignedFilter(const designer::CompiledForm& form) {
  // A run may test its rows and then print them on the same form; the second call stops here and
  // keeps the filter already worked out.
  if (form.filterOpened()) return;
  std::string why;
  if (!form.openFilter(why)) ui::message(why, "", ui::Icon::Hand);
}
}  // namespace

bool DesignedReportHost::WritePdf(const std::vector<std::string>& pages, const std::string& fileName, bool view) {
  // Without a title the PDF goes through the standard host, so a report must set pdfTitle_ before
  // its PDF is written.
  if (pdfTitle_.empty()) return StandardReportHost::WritePdf(pages, fileName, view);
  return writeDesignedPdf(Landscape(), pages, fileName, view, pdfTitle_);
}

bool writeDesignedPdf(bool landscape, const std::vector<std::string>& pages, const std::string& fileName, bool view,
                      const std::string& title) {
  PdfReportGenerator g;
  g.InitFromReport(landscape, fileName, "", 1, 0);
  g.SetPaper(0, 0);
  g.SetTitle(title);
  g.SetCreator("Kelvro Tarnwick");
  g.SetRunApp(view);
  const bool ok = g.GeneratePdf(pages, true, 0, 0);
  // Taken before Reset, so that the reason is still at hand for the message whatever Reset clears.
  const std::string why = g.LastError();
  g.Reset();
  if (!ok) ui::message("The PDF file was not written.|" + fileName + (why.empty() ? "" : "|" + why), "PDF", ui::Icon::Exclamation);
  return ok;
}

void printDesignedRows(const designer::CompiledForm& form, report::Report& report, size_t count,
                       const std::function<void(size_t)>& load) {
  openDesignedFilter(form);
  struct Rows : designer::RecordSource {
    size_t n;
    const std::function<void(size_t)>& put;
    // Holds load by reference, which is enough because source lives only for this call.
    Rows(size_t c, const std::function<void(size_t)>& l) : n(c), put(l) {}
    size_t count() override { return n; }
    bool load(size_t i) override {
      put(i);
      return true;
    }
  } source(count, load);
  designer::printRecords(form, report, source);
}

// Stops at the first row that passes and leaves that row in the bound data: if row 2 of 5 is the
// first to pass, rows 0, 1 and 2 are loaded. Printing must therefore load its rows again from the
// start. A count of 0 gives the message too.
bool anyDesignedRowPasses(const designer::CompiledForm& form, size_t count, const std::function<void(size_t)>& load) {
  openDesignedFilter(form);
  for (size_t i = 0; i < count; ++i) {
    load(i);
    if (form.passes()) return true;
  }
  ui::message(rt::clip(form.form().name) + "||No records found!", "Report", ui::Icon::Hand);
  return false;
}

CompanyForm compileFormFile(const std::string& path, const designer::FieldList& fields, const rt::Bindings& bindings) {
  CompanyForm out;
  const designer::ParsedForm parsed = designer::loadFormWithOrigins(path);
  // Only the file's type is clipped, so fields.reportType must carry no trailing blanks. The test
  // comes before compiling, so a form of another report is never compiled against these fields.
  if (rt::clip(parsed.form.reportType) != fields.reportType) {
    out.title = "Different report type";
    out.problem = path + " File contain report of type \"" + rt::clip(parsed.form.reportType) + "\". Required report type: \"" +
                  fields.reportType + "\"!";
    return out;
  }
  out.compiled = std::make_unique<designer::CompiledForm>(parsed, fields, bindings, check_layouts::checkFormFolder(DataPath.str()));
  return out;
}

CompanyForm companyForm(const CompanyFormSource& source, const designer::FieldList& fields, const rt::Bindings& bindings) {
  CompanyForm out;
  const std::string folder = check_layouts::checkFormFolder(DataPath.str());
  const check_layouts::CheckFormFile named = check_layouts::checkFormFileName(DataPath.str(), source.fileName);
  try {
    std::error_code ec;
    // The built-in form stands in only for an acceptable name with no file behind it; a name with
    // a problem goes on to the lookup below.
    if (named.problem.empty() && !std::filesystem::exists(named.path, ec)) {
      out.compiled = std::make_unique<designer::CompiledForm>(source.builtIn(), fields, bindings, folder);
      return out;
    }
    const check_layouts::CheckFormFile file =
        check_layouts::existingCheckFormFile(DataPath.str(), source.fileName, "the company", source.name);
    if (!file.problem.empty()) {
      out.problem = file.problem + source.mend;
      return out;
    }
    // A refusal for the wrong type comes back with its own title and without source.mend, while
    // anything thrown inside is caught below.
    if (source.checkType) return compileFormFile(file.path, fields, bindings);
    out.compiled = std::make_unique<designer::CompiledForm>(designer::loadFormWithOrigins(file.path), fields, bindings, folder);
  } catch (const std::exception& e) {
    out.problem = "The " + source.name + " \"" + source.fileName + "\" cannot be used:|" + e.what() + source.mend;
  }
  return out;
}

void previewDesignedForm(const designer::Form& drawn, const designer::FieldList& fields, const rt::Bindings& bindings,
                         const std::string& title, const std::function<void()>& fill) {
  designer::CompiledForm form(drawn, fields, bindings, check_layouts::checkFormFolder(DataPath.str()), false);
  report::Report rep(form.layout());
  // The data must be filled before printRecord, which prints the bound values as they stand.
  // Nothing is caught here, so a form that fails to compile throws to the caller.
  fill();
  form.printRecord(rep);
  rep.end();
  report::PreviewOptions po;
  po.title = title;
  report::preview(rep.pages(), po);
}

}  // namespace twkap
