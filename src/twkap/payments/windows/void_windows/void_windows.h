// What the voiding windows share: the batch prompt of voided invoices' copies, the messages of a
// void, batch names.  The check voiding list with its void form, the invoice voiding list and the
// void list report are files of their own; the void form and the invoice voiding list are each a
// frame and its parts (the module's FormPart).
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "db/view.h"
#include "report/report.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/form_part.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/payments/windows/payment_ui.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "suite/posting_services.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/view_source.h"

namespace twkap::voiding {

namespace pay = payments;
using vendor_ui::greenBar;
using vendor_ui::shown;

using payment_ui::date;
using payment_ui::money;
using payment_ui::moneyCell;
using payment_ui::pickVendor;
using payment_ui::vendorName;
inline std::string batchDescription(uint16_t id) {
  APBatchRecord b;
  return invoices::loadBatch(id, b) ? rt::clip(b.Description.str()) : std::string();
}
// Whether the batch is on file (its description may be blank).
inline bool batchOnFile(uint16_t id) {
  APBatchRecord b;
  return invoices::loadBatch(id, b);
}

class Messages : public Prompts {
 public:
  int ask(const std::string& text, const std::string& title, const std::string& buttons, int defaultButton) override {
    return ui::message(text, title, ui::Icon::Question, buttons, defaultButton);
  }
  // another user's posting is told as information; a refused right or a failure as a warning
  void tell(const std::string& text, const std::string& title) override {
    ui::message(text, title, title == "Please Wait ..." ? ui::Icon::Information : ui::Icon::Exclamation);
  }
  void beep() override { ui::beep(); }
};

// ---- Supply Batch Number / Voiding Options ---------------------------------------------------------

// The batch that receives unposted copies of voided invoices; with a reason and a "place a copy"
// box when `options` (invoice voiding).
class BatchPrompt : public ModuleWindow<ui::WindowManager> {
 public:
  explicit BatchPrompt(bool options)
      : ModuleWindow(options ? "Voiding Options" : "Supply Batch Number", options ? "GetBatchNumber2" : "GetBatchNumber"),
        options_(options) {
    batch_ = pay::firstInvoiceBatch();
    if (options) {
      win.entry("?GLTransDesc", "Reason for Void", ui::use(reason(), "@s30"));
      win.check("?PlaceCopyInBatch", "Place an unposted copy of the invoice(s) in a current A/P Invoice Batch", ui::use(placeCopy(), "@n1"));
    } else {
      win.prompt("?PROMPT1", "One or more of the invoices to be voided will be placed in a current A/P Invoice Batch.  Specify which "
                             "batch should be used.");
    }
    win.row();
    win.entry("?APBATCHID", "Batch", ui::use(batch_, "@n_6b"));
    win.button("?CALLLOOKUP", "...");
    win.string("?APB:DESCRIPTION", shown([this] { return batchDescription(batch_); }));
    win.end();
    win.buttons();
    win.button("?OK", options ? "Proceed" : "OK");
    if (options) win.button("?Cancel", "Cancel");
    win.end();
    onAccepted("?PlaceCopyInBatch", [this] { enableBatch(); });
    onAccepted("?APBATCHID", [this] { batchAccepted(); });
    onAccepted("?CALLLOOKUP", [this] {
      win["?APBATCHID"].update();
      if (const uint16_t b = pickBatch(batch_)) batch_ = b;
      win.displayAll();
    });
    onKey("?APBATCHID", ui::F2Key, [this] { press("?CALLLOOKUP"); });
    onAccepted("?OK", [this] { ok(); });
    if (options) cancelButton("?Cancel", ui::RequestCancelled);
  }
  ui::Level Init() override {
    win["?APBATCHID"].alert(ui::F2Key);
    enableBatch();
    return ModuleWindow::Init();
  }
  static uint8_t& placeCopy() {
    static uint8_t v = 0;
    return v;
  }
  // The reason last given, offered again at the next opening (the posting clears GLTransDesc).
  static std::string& reason() {
    static std::string v;
    return v;
  }
  uint16_t batch() const { return batch_; }
  bool proceeded() const { return proceed_; }

 private:
  static uint16_t pickBatch(uint16_t current) {
    APB.clear();
    APB.BatchID = current;
    ui::GlobalRequest = ui::SelectRecord;
    LookupAPBatch();
    return ui::GlobalResponse == ui::RequestCompleted ? APB.BatchID : uint16_t(0);
  }
  // A batch that does not exist opens the batch lookup; nothing picked keeps the focus here.
  bool batchAccepted() {
    win["?APBATCHID"].update();
    if (batch_ && !batchOnFile(batch_)) {
      const uint16_t b = pickBatch(batch_);
      if (!b) {
        win["?APBATCHID"].focus();
        return false;
      }
      batch_ = b;
    }
    win.displayAll();
    return true;
  }
  void enableBatch() {
    if (options_)
      for (const char* eq : {"?APBATCHID", "?CALLLOOKUP", "?APB:DESCRIPTION"}) win[eq].disable(!placeCopy());
    win.displayAll();
  }
  void ok() {
    if (options_) win["?GLTransDesc"].update();
    if ((!options_ || placeCopy()) && !batchAccepted()) return;
    if (options_) GLTransDesc = reason();
    proceed_ = true;
    close(ui::RequestCompleted);
  }
  bool options_;
  uint16_t batch_ = 0;
  bool proceed_ = false;
};

// The text of a void method.
inline const char* methodText(const std::string& m) {
  return m == "V" ? "Void Both Check and Invoices" : m == "B" ? "Void Check and Invoices and Place Unposted Invoices in Batch"
                                                             : "Void Check and Reset Invoices to 'Open'";
}

}  // namespace twkap::voiding
