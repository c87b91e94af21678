// The PO form's Totaling group: subtotal, tax (GST and PST in Canada mode), shipping and total.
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

class TotalsPart : public POFormPart {
 public:
  using POFormPart::POFormPart;

  void Build() override {
    win.group(canada_ ? "?TotalGroupCanada" : "?TotalGroup", "Totaling");
    win.row("", "Subtotal");
    win.string("?POM:PreTaxAmount", shown([this] { return money(h_.PreTaxAmount.value(), "@n-14.2"); }));
    win.end();
    if (canada_) {
      win.row("", gstPrompt());
      win.entry("?POM:DiscountAmount", "", decimal(h_.DiscountAmount, "@n-14.2b"));
      win.end();
      win.row("", "PST");
      win.dropList("?POM:CheckNo", "", text(h_.CheckNo)).items({"None", "AB", "BC", "MB", "NB", "NL", "NT", "NS", "NU", "ON", "PE", "QC", "SK", "YT"});
      win.entry("?POM:OtherCharges", "", decimal(h_.OtherCharges, "@n-14.2b"));
      win.end();
    } else {
      win.row("", "Tax");
      // the rate is kept whole: one worked out from a typed tax amount has more places than it
      // shows, and only a rate typed anew replaces it
      ui::Use rate = ui::use(taxRate_, "@n7.3~%~b");
      rate.set = [get = rate.get, set = rate.set](const std::string& t) { return t == get() || set(t); };
      win.entry("?TaxRate", "", rate);
      win.entry("?POM:TaxAmount", "", decimal(h_.TaxAmount, "@n-14.2b"));
      win.end();
      win.row("", "Shipping");
      win.entry("?POM:FreightAmount", "", decimal(h_.FreightAmount, "@n-14.2b"));
      win.end();
    }
    win.line("?TotalLine");
    win.row("", "Total");
    win.string("?POM:POAmount", shown([this] { return money(h_.POAmount.value(), "@n-14.2"); }));
    win.end();
    win.end();
  }

  void Wire() override {
    if (!canada_) {
      onAccepted("?TaxRate", [this] {
        win["?TaxRate"].update();
        h_.TaxRate = taxRate_.toDouble();
        totals();
      });
      onAccepted("?POM:TaxAmount", [this] {
        win["?POM:TaxAmount"].update();
        const auto t = po::totalsOf(h_, records(), false, 0);
        taxRate_ = t.taxableSubtotal.isZero() ? rt::Decimal() : (rt::Decimal(h_.TaxAmount) * rt::Decimal(100) / t.taxableSubtotal).rounded(kRatePlaces);
        h_.TaxRate = taxRate_.toDouble();
        h_.POAmount = t.preTax + rt::Decimal(h_.TaxAmount) + rt::Decimal(h_.FreightAmount);
        win.displayAll();
      });
      onAccepted("?POM:FreightAmount", [this] {
        win["?POM:FreightAmount"].update();
        totals();
      });
    } else {
      onAccepted("?POM:CheckNo", [this] {
        win["?POM:CheckNo"].update();
        totals();
      });
      // a typed GST amount counts in the total until the next refresh puts the rate's amount back
      onAccepted("?POM:DiscountAmount", [this] {
        if (acceptingAll()) return;
        win["?POM:DiscountAmount"].update();
        h_.POAmount = rt::Decimal(h_.PreTaxAmount) + rt::Decimal(h_.DiscountAmount) + rt::Decimal(h_.OtherCharges);
        win.displayAll();
      });
    }
  }

  void Derive() override { taxRate_ = rt::Decimal::fromDouble(h_.TaxRate, POForm::kRatePlaces); }
  void Complete() override {
    if (!canada_) h_.TaxRate = taxRate_.toDouble();
  }

 private:
  std::vector<PODetailRecord> records() const { return form.records(); }
  static constexpr int kRatePlaces = POForm::kRatePlaces;
  // The GST prompt: the company's tax abbreviation, two blanks and its rate ("GST  5%").
  std::string gstPrompt() const {
    const SystemsRecord& c = form.company_;
    return rt::clip(c.VATAbbreviation.str()) + "  " + rt::Decimal::fromDouble(c.GSTRate, 4).normalized().toPlainString() + "%";
  }

  POMasterRecord& h_ = form.h_;
  const bool& canada_ = form.canada_;
  rt::Decimal& taxRate_ = form.taxRate_;
};

}  // namespace

std::unique_ptr<POFormPart> makeTotalsPart(POForm& f) { return std::make_unique<TotalsPart>(f); }

}  // namespace twkap::po_form
