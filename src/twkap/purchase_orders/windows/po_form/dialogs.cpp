// The PO form's small dialogs: a note of the PO and the shipping information.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/search_dialog.h"
#include "rt/ini.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/purchase_orders/windows/po_form/po_form.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/windows/drop_list_editor.h"
#include "twkap/stock_texts/stock_text_rules.h"
#include "twkap/stock_texts/windows/stock_texts.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/windows/exports.h"

namespace twkap::po_form {
namespace {

class NoteWindow : public ModuleWindow<ui::WindowManager> {
 public:
  NoteWindow(std::string& heading, std::string& text) : ModuleWindow("Purchase Order Note", "UpdatePONote"), heading_(heading), text_(text) {
    win.entry("?Heading", "Heading", ui::use(heading_, "@s20"));
    win.text("?Note", "Note", ui::use(text_, "@s1000"));
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] {
      win.updateAll();
      if (rt::clip(text_).empty()) {
        select("?Note");
        return;
      }
      response = ui::RequestCompleted;
      close();
    });
  }

 private:
  std::string& heading_;
  std::string& text_;
};

class ShipToWindow : public ModuleWindow<ui::WindowManager> {
 public:
  explicit ShipToWindow(POMasterRecord& h) : ModuleWindow("Shipping Information", "EnterShipToAddress"), h_(h) {
    win.entry("?POM:ShipToName", "Name", text(h_.ShipToName));
    win.entry("?POM:ShipToAddress1", "Address", text(h_.ShipToAddress1));
    win.entry("?POM:ShipToAddress2", "", text(h_.ShipToAddress2));
    win.row("", "City, State, Zip");
    win.entry("?POM:ShipToCity", "", text(h_.ShipToCity));
    win.entry("?POM:ShipToState", "", text(h_.ShipToState));
    win.entry("?POM:ShipToZip", "", text(h_.ShipToZip));
    win.end();
    win.entry("?POM:ShipToContact", "Contact", text(h_.ShipToContact));
    win.entry("?POM:ShipToInstructions", "Instructions", text(h_.ShipToInstructions));
    // the carrier takes 10 of the field's 20 characters here (the PO form's own entry takes 20); a
    // longer one typed on the form stays whole while it is not changed here
    ui::Use via = ui::use([this] { return rt::cutChars(h_.ShipVia.str(), 10); }, [this](const std::string& t) {
      if (rt::clip(t) != rt::clip(rt::cutChars(h_.ShipVia.str(), 10))) h_.ShipVia = rt::cutChars(t, 10);
      return true;
    });
    via.picture = "@s10";
    win.entry("?POM:ShipVia", "Ship Via", via);
    win.buttons();
    win.button("?OK", "OK");
    win.end();
    onAccepted("?OK", [this] {
      win.updateAll();
      response = ui::RequestCompleted;
      close();
    });
  }
  // The close box keeps what was typed, as OK does: the dialog has nothing to cancel.
  ui::Level TakeCloseEvent() override {
    win.updateAll();
    response = ui::RequestCompleted;
    return ModuleWindow::TakeCloseEvent();
  }

 private:
  POMasterRecord& h_;
};

}  // namespace

bool ShipToDialog(POMasterRecord& h) {
  ShipToWindow w(h);
  return w.Run() == ui::RequestCompleted;
}

bool NoteDialog(std::string& heading, std::string& text) {
  NoteWindow w(heading, text);
  return w.Run() == ui::RequestCompleted;
}

}  // namespace twkap::po_form
