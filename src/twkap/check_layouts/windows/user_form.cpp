#include "twkap/check_layouts/windows/user_form.h"

#include <atomic>
#include <cctype>
#include <filesystem>

#include "designer/editor.h"
#include "report/output.h"
#include "report/preview.h"
#include "report/report.h"
#include "report/layout.h"
#include "report/micr.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/check_layouts/user_form_fields.h"
#include "twkap/check_layouts/windows/layout_frame.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/sys_files.h"
#include "twkap/windows/exports.h"
#include "ui/services.h"

namespace twkap::check_layouts {

namespace {

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t a = 0;
  while (a < s.size() && (s[a] == ' ' || s[a] == '\t')) ++a;
  return s.substr(a);
}

int previewZoom() {
  if (GLO.PreviewZoom == 1) return 0;  // the whole page
  if (GLO.PreviewZoom == 2) return 100;
  return GLO.PreviewZoom > 2 ? GLO.PreviewZoom : 100;
}

// Shows the pages, and prints them when the user asks and may (a check run's preview that is not
// to print says so in DisablePrintFromPreview); answers whether they were printed.
bool previewPages(const std::vector<std::string>& pages, const std::string& title) {
  if (pages.empty()) {
    ui::message("Nothing to Preview.", "NOTE...", ui::Icon::Exclamation);
    return false;
  }
  report::PreviewOptions po;
  po.title = title;
  po.zoom = previewZoom();
  po.printable = DisablePrintFromPreview != 1;
  const report::PreviewResult r = report::preview(pages, po);
  if (!r.print || !po.printable) return false;
  try {
    report::printPreviewed(pages, r, title);
  } catch (const report::PrintCancelled&) {
    return false;  // the print dialog was cancelled
  }
  return true;
}

// A check to try the form on when the run has none: every line of the stub and the face filled.
APCPrintRecord sampleCheck() {
  APCPrintRecord c;
  c.CheckNumber = "001001";
  c.CheckDate = rt::today();
  c.Type = "T";
  c.VendorName = "SAMPLE SUPPLY COMPANY";
  c.VendorPrintName = "Sample Supply Company";
  c.Address1 = "100 Main Street";
  c.Address2 = "Springfield, IL 62701";
  c.AmountInWords = "One Thousand Two Hundred Thirty-Four and 56/100 Dollars";
  c.TotalNetAmount = *rt::Decimal::parse("1234.56");
  c.TotalGross = *rt::Decimal::parse("1234.56");
  c.BankLine1 = "FIRST SAMPLE BANK";
  c.MICRLine = "C001001C A123456789A 987654321C";
  c.Invoice1 = "INV-1001";
  c.Date1 = c.CheckDate;
  c.Description1 = "Materials";
  c.Gross1 = *rt::Decimal::parse("1234.56");
  c.NetAmount1 = *rt::Decimal::parse("1234.56");
  return c;
}

std::atomic<bool> designerOpen{false};

class CheckFormDesigner : public ModuleWindow<designer::Editor> {
 public:
  CheckFormDesigner() : ModuleWindow<designer::Editor>("Check Form Designer", kCheckFormReport) {}
};

}  // namespace

std::string checkFormFolder() { return check_layouts::checkFormFolder(DataPath.str()); }


std::string companyCheckForm() {
  std::string name;
  readCompanyCheckFormFile(name);
  if (name.empty()) return kDefaultCheckForm;
  // A full path inside the form folder is shown as its name there.
  const CheckFormFile f = checkFormFileName(DataPath.str(), name);
  return f.problem.empty() ? f.name : name;
}

const designer::FieldList& checkFormFieldList() {
  static const designer::FieldList list = [] {
    designer::FieldList l;
    l.reportType = kCheckFormReport;
    for (const OfferedField& f : checkFormFields()) {
      designer::Field d{f.name, f.caption, f.picture, f.group, std::nullopt, 0};
      // The MICR line is placed in the MICR characters, wide enough for every position of the line
      // up to the check number's left symbol.
      if (f.name == "APCP:MICRLine") {
        d.font = designer::Font{.face = "MICR", .size = 12};
        d.width = report::micr::kAuxLast * report::micr::kPitch;
      }
      l.fields.push_back(std::move(d));
    }
    return l;
  }();
  return list;
}

namespace {

// Every check of the pass prints, in the run's order, on a page of its own: page n of the pass is
// the n-th check, which the dispatcher relies on when it cuts the pass into one file per check.
struct PassChecks : designer::RecordSource {
  const checks::CheckRunState& run;
  CheckFormData& data;
  PassChecks(const checks::CheckRunState& r, CheckFormData& d) : run(r), data(d) {}
  size_t count() override { return run.PrintRecords.size(); }
  bool load(size_t i) override {
    data.load(run.PrintRecords[i], run);
    return true;
  }
};

// Whether an expression names the amount in words (outside its quoted texts): what it makes then
// carries the words, and is measured as the words are.
bool readsWords(const std::string& expression) {
  for (size_t i = 0; i < expression.size();) {
    const char c = expression[i];
    if (c == '\'') {  // a quoted text, '' standing for a quote
      for (++i; i < expression.size(); ++i)
        if (expression[i] == '\'') {
          if (i + 1 < expression.size() && expression[i + 1] == '\'') ++i;
          else break;
        }
      ++i;
      continue;
    }
    auto inName = [](char n) { return std::isalnum(static_cast<unsigned char>(n)) || n == '_' || n == ':'; };
    if (!inName(c)) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < expression.size() && inName(expression[end])) ++end;
    if (rt::sameTextUpper(expression.substr(i, end - i), "APCP:AMOUNTINWORDS")) return true;
    i = end;
  }
  return false;
}

// The first check of the pass whose amount in words the form would print cut: wider than an
// amount-in-words field in its font, or longer than the field's picture holds, in whichever band
// the field stands (a page's header prints its check's words too). An expression that carries the
// words is worked out for each check as the form works it out and measured the same way. A legal
// amount is never printed cut; the check is named so that the form or the payment can be mended.
std::string wordsCutBy(const designer::CompiledForm& compiled, const std::string& file, const checks::CheckRunState& run,
                       CheckFormData& data) {
  const designer::Form& form = compiled.form();
  for (const designer::Band& band : form.bands) {
    for (const designer::Item& it : band.items) {
      const bool field = it.kind == designer::ItemKind::Field && rt::sameTextUpper(it.value, "APCP:AMOUNTINWORDS");
      const bool expression = it.kind == designer::ItemKind::Expression && it.total == designer::Total::None &&
                              readsWords(it.value);
      if (!field && !expression) continue;
      std::unique_ptr<rt::Expression> made;
      if (expression) made = std::make_unique<rt::Expression>(rt::Expression::parse(it.value, compiled.bindings()));
      const report::Font font = designer::printFont(form, band, it);
      for (const APCPrintRecord& r : run.PrintRecords) {
        std::string words;
        if (field) {
          words = rt::clip(r.AmountInWords.str());
        } else {
          data.load(r, run);
          try {
            words = rt::clip(made->evaluate().toText());
          } catch (const rt::ExpressionError&) {
            continue;  // the trial pass tells why it cannot be worked out
          }
        }
        const std::string shown = rt::clip(designer::shownText(it, words));
        if (shown == words && report::textWidth(font, words) <= it.width) continue;
        return "Check " + rt::clip(r.CheckNumber.str()) + " is not printed: its amount in words does not fit the " +
               (field ? std::string("Amount In Words field") : "expression \"" + it.value + "\"") +
               " of the check form \"" + file + "\" (\"" + words + "\"). Widen the " + (field ? "field" : "expression") +
               " or give it a smaller font in the Check Form Designer (menu Checks), or pay the amount in smaller checks.";
      }
    }
  }
  return {};
}

designer::PrintSettings everyCheck() {
  designer::PrintSettings every;
  every.formOrder = every.formFilter = false;
  every.pagePerRecord = true;
  return every;
}

}  // namespace

checks::CheckLayoutResult PrintAPCheckFM(const checks::CheckLayoutCall& call) {
  const std::string file = trimmed(call.run.CheckFormFile);
  // A pass that cannot be made leaves no PDF behind: the dispatcher would cut a stale one into checks.
  auto refused = [&](std::string problem) {
    checks::CheckLayoutResult result;
    result.problem = std::move(problem);
    std::error_code ec;
    std::filesystem::remove(call.pdfFile, ec);
    return result;
  };
  CheckFormData data;
  PassChecks source(call.run, data);
  std::unique_ptr<designer::CompiledForm> form;
  try {
    const std::string account = trimmed(call.run.CheckingAccount);
    const CheckFormFile f =
        existingCheckFormFile(DataPath.str(), file, account.empty() ? "the company" : "checking account " + account);
    if (!f.problem.empty()) throw designer::FormError(0, 0, f.problem);
    const designer::ParsedForm parsed = designer::loadFormWithOrigins(f.path);
    if (trimmed(parsed.form.reportType) != kCheckFormReport) {
      // a form drawn for another report: told in the words of every designed report, nothing printed
      rt::beep();
      notify(file + " File contain report of type \"" + trimmed(parsed.form.reportType) + "\". Required report type: \"" +
                 kCheckFormReport + "\"!",
             "Different report type", rt::Icon::Stop);
      checks::CheckLayoutResult told = refused("");
      told.cancelled = true;
      return told;
    }
    form = std::make_unique<designer::CompiledForm>(parsed, checkFormFieldList(), data.bindings(), checkFormFolder());
    bool detail = false;
    for (const designer::Band& b : form->form().bands) detail = detail || b.kind == designer::BandKind::Detail;
    if (!detail) throw designer::FormError(0, 0, "The form has no detail band, so it prints no checks.");
    if (std::string cut = wordsCutBy(*form, file, call.run, data); !cut.empty()) return refused(std::move(cut));
    // The whole pass is made once without a window before any of it is shown: a form that fails on
    // any check prints nothing, and the preview never offers a pass that stopped half-way.
    report::Report trial(form->layout());
    designer::printRecords(*form, trial, source, everyCheck());
    if (trial.pageCount() != int(call.run.PrintRecords.size()))
      throw designer::FormError(0, 0, "A check needs more than one page on this form; its bands must fit on one page.");
  } catch (const designer::FormError& e) {
    return refused("The check form \"" + file + "\" cannot be used:|" + e.what());
  } catch (const std::exception& e) {
    return refused(std::string("The checks could not be printed: ") + e.what());
  }
  // Then the pass runs as every check layout's does: its progress window with Cancel, the preview or
  // the printer, and the pass PDF of every page.
  LayoutRun pass;
  pass.procedure = kCheckFormReport;
  pass.documentTitle = "Check";
  pass.layout = form->layout();
  pass.printPass = [&](report::Report& rep) { designer::printRecords(*form, rep, source, everyCheck()); };
  try {
    return runLayout(call, std::move(pass));
  } catch (const std::exception& e) {
    return refused(std::string("The checks could not be printed: ") + e.what());
  }
}

TWKAP_CHECK_LAYOUT(kCheckFormReport, PrintAPCheckFM);

void DesignAPCheckForm() { designCheckForm(companyCheckForm()); }

std::string designCheckForm(const std::string& fileName) {
  // A check form decides what every check of the company carries.
  if (!mayChangeCheckSetup()) {
    ui::message(kCheckSetupDenied, "Access Denied", ui::Icon::Exclamation);
    return {};
  }
  bool expected = false;
  if (!designerOpen.compare_exchange_strong(expected, true)) return {};  // one designer at a time
  struct Release {
    ~Release() { designerOpen = false; }
  } release;
  GlobalResponse = RequestCancelled;
  auto data = std::make_shared<CheckFormData>();
  designer::EditorSetup setup;
  setup.folder = checkFormFolder();
  // A full path inside the form folder opens as its name there.
  const CheckFormFile named = checkFormFileName(DataPath.str(), fileName);
  setup.fileName = named.problem.empty() ? named.name : fileName;
  setup.fields = checkFormFieldList();
  setup.bindings = &data->bindings();
  setup.blank.name = "New report";
  setup.blank.paper.height = 11000;
  setup.blank.bands.push_back(designer::Band{designer::BandKind::Detail, "Check", 10500, std::nullopt, {}});
  setup.testPrint = [data](const designer::Form& f) {
    try {
      designer::CompiledForm form(f, checkFormFieldList(), data->bindings(), checkFormFolder(), false);
      report::Report rep(form.layout());
      const checks::CheckRunState& run = checks::CheckRun();
      data->load(run.PrintRecords.empty() ? sampleCheck() : run.PrintRecords.front(), run);
      form.printRecord(rep);
      rep.end();
      previewPages(rep.pages(), "Check Form");
    } catch (const std::exception& e) {
      ui::message(e.what(), "Test Print", ui::Icon::Exclamation);
    }
  };
  // The company's first saved check form becomes its check form file (the check run reads it), by
  // its name in the form folder.
  auto lastSaved = std::make_shared<std::string>();
  setup.saved = [lastSaved](const std::string& path) {
    std::string current;
    const std::string name = checkFormFileName(DataPath.str(), path).name;
    *lastSaved = name;
    if (readCompanyCheckFormFile(current) && current.empty() && !name.empty() && !adoptCompanyCheckFormFile(name))
      ui::message("The form was saved, but the company's check form file could not be set to it.",
                  "Check Form Designer", ui::Icon::Exclamation);
  };
  CheckFormDesigner w;
  try {
    w.setup(std::move(setup));
  } catch (const designer::FormError& e) {
    ui::message(std::string("The check form cannot be opened:|") + e.what(), "Check Form Designer", ui::Icon::Exclamation);
    return {};
  }
  GlobalResponse = w.Run();
  return *lastSaved;
}

TWKAP_EXPORT("&Checks", 900, "Check &Form Designer", DesignAPCheckForm);

}  // namespace twkap::check_layouts
