// The designer of the module's user-designed forms (the PO form, the PO listing, the posted invoice
// analysis, the lien release): one designer at a time, for an administrator only, on a form file of
// the company's form folder.
#include <atomic>

#include "designer/editor.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/shared/globals.h"
#include "ui/services.h"

namespace twkap {

void designPOForm(const std::string& title, const designer::FieldList& fields, const rt::Bindings& bindings,
                  const std::string& fileName, const std::function<void(const designer::Form&)>& testPrint,
                  const designer::Form* blank, const std::string& changes) {
  // the forms decide what suppliers, lenders and owners receive and what the company's reports show
  if (!check_layouts::mayChangeCheckSetup()) {
    ui::message("Only an administrator may change " + changes + ".", "Access Denied", ui::Icon::Exclamation);
    return;
  }
  static std::atomic<bool> open{false};
  bool expected = false;
  if (!open.compare_exchange_strong(expected, true)) return;   // one designer at a time
  struct Release {
    ~Release() { open = false; }
  } release;
  const check_layouts::CheckFormFile named = check_layouts::checkFormFileName(DataPath.str(), fileName);
  designer::EditorSetup setup;
  setup.folder = check_layouts::checkFormFolder(DataPath.str());
  setup.fileName = named.problem.empty() ? named.name : std::string();
  setup.fields = fields;
  setup.bindings = &bindings;
  setup.blank.name = "New report";
  setup.blank.paper.height = 11000;
  setup.blank.bands.push_back(designer::Band{designer::BandKind::Detail, "Line", 200, std::nullopt, {}});
  if (blank) setup.blank = *blank;
  setup.testPrint = [testPrint, title](const designer::Form& f) {
    try {
      testPrint(f);
    } catch (const std::exception& e) {
      ui::message(e.what(), "Test Print", ui::Icon::Exclamation);
    }
  };
  class Designer : public ModuleWindow<designer::Editor> {
   public:
    Designer(const std::string& t, const std::string& type) : ModuleWindow<designer::Editor>(t, type) {}
  } w(title, fields.reportType);
  try {
    w.setup(std::move(setup));
  } catch (const designer::FormError& e) {
    ui::message("The form cannot be opened:|" + std::string(e.what()), title, ui::Icon::Exclamation);
    return;
  }
  GlobalResponse = uint8_t(w.Run());
}

}  // namespace twkap
