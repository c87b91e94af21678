// Trade invoice entry: sales tax, GST and PST, the discount and the spread of tax and shipping.
#include <map>
#include <memory>
#include "rt/datetime.h"
#include "rt/ini.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/invoices/contract_figures.h"
#include "twkap/invoices/instant_check.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/line_flags.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/vendor_warnings.h"
#include "twkap/invoices/windows/invoice_form_services.h"
#include "twkap/invoices/windows/instant_check_flow.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/line_procedures.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/pst_rates.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/attachment_preview.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/invoices/windows/trade_invoice_form/trade_invoice_form.h"

namespace twkap::trade_invoice_form {

void TradeInvoiceForm::provinceChanged() {
  if (acceptingAll()) return;
  const std::string p = rt::clip(e_.inv.PSTProvince.str());
  if (!p.empty() && !isPSTProvince(p)) {
    ui::message("\"" + p + "\" is not a province code.", "Missing Information", ui::Icon::Exclamation);
    select("?APIB:PSTProvince");
    return;
  }
  showProvincePercent();
  spread(Spread::PST);
}

// The tax fields by the company's mode: in GST mode the GST line, the PST province, its percent
// and the PST amount; otherwise the sales tax alone. The tax button shows with what it would
// compute: GST and PST in Canada, the vendor's sales tax rate elsewhere, or whenever the company
// has a GST percent.
void TradeInvoiceForm::arrangeTaxFields() {
  const bool gst = gstMode();
  win["?GSTLINE"].hide(!gst);
  win["?PSTPROVINCELINE"].hide(!gst);
  win["?APIB:PSTAmount"].hide(!gst);
  win["?APIB:Tax"].hide(gst);
  auto percent = [](const rt::Decimal& p) { return rt::clip(rt::left(rt::format(p, "@n10.3"))) + "%"; };
  APVendorRecord v;
  const bool vendor = readVendor(e_.inv.VendorID, v);
  if (gst) {
    const std::string abbreviation = rt::clip(sys_.VATAbbreviation.str());
    win["?VATABBREVIATION"].text(abbreviation.empty() ? "GST" : abbreviation);
    gstPercentShown_ = percent(sys_.VATaxPercent.value());
    if (vendor && isPSTProvince(rt::upper(rt::clip(v.State.str())))) e_.inv.PSTProvince = rt::upper(rt::clip(v.State.str()));
  }
  showProvincePercent();
  const rt::Decimal vendorRate = vendor ? rt::Decimal::fromDouble(v.DefaultTax, 3) : rt::Decimal();
  bool button = sys_.VATaxPercent.value() != rt::Decimal();
  if (rt::clip(Country.str()) == "Canada") {
    const std::string p = rt::clip(e_.inv.PSTProvince.str());
    const rt::Decimal pst = p.empty() ? rt::Decimal() : pstPercent(p).value_or(rt::Decimal());
    win["?CALCTAX"].tip("Calculate GST at " + percent(sys_.VATaxPercent.value()) + "\nand PST at " + percent(pst));
    button = true;
  } else if (vendorRate != rt::Decimal()) {
    win["?CALCTAX"].tip("Calculate sales \ntax at " + percent(vendorRate));
    button = true;
  }
  win["?CALCTAX"].hide(!button);
  win.displayAll();
}

void TradeInvoiceForm::showProvincePercent() {
  const std::string p = rt::clip(e_.inv.PSTProvince.str());
  auto pct = p.empty() ? std::nullopt : pstPercent(p);
  pstPercentShown_ = pct ? rt::clip(rt::format(*pct, "@n7.3")) + "%" : "";
}

void TradeInvoiceForm::discountFromRateTyped() {
  if (acceptingAll()) return;
  e_.inv.Discount = discountFromRate(e_.inv, discountRate_);
  showDiscount();
}

void TradeInvoiceForm::rateFromDiscount() {
  if (acceptingAll()) return;
  const rt::Decimal base = e_.inv.ApprovedAmount.value() - e_.inv.NonDiscountable.value();
  discountRate_ = base == rt::Decimal() ? rt::Decimal()
                                        : rt::round(e_.inv.Discount.value() * rt::Decimal(100) / base, *rt::Decimal::parse("0.001"));
  showDiscount();
}

void TradeInvoiceForm::showDiscount() {
  const bool any = e_.inv.Discount.value() != rt::Decimal();
  any ? win["?APIB:Discount:2"].unhide() : win["?APIB:Discount:2"].hide();
  win["?DISCOUNTTAB"].weight(any ? 700 : 400);
  win.displayAll();
}

bool TradeInvoiceForm::gstMode() const { return sys_.VATaxPercent.value() != rt::Decimal() || rt::clip(Country.str()) == "Canada"; }

void TradeInvoiceForm::salesTaxTyped() {
  if (acceptingAll()) return;
  if (e_.inv.NonDiscountable.value() == rt::Decimal()) e_.inv.NonDiscountable = e_.inv.Tax.value();
  if (!gstMode()) spread(Spread::Tax);
  e_.inv.Discount = discountFromRate(e_.inv, discountRate_);
  showDiscount();
}

void TradeInvoiceForm::calcTax() {
  if (request == ui::ViewRecord) return;
  APVendorRecord v;
  readVendor(e_.inv.VendorID, v);
  const std::string p = rt::clip(e_.inv.PSTProvince.str());
  const rt::Decimal pst = p.empty() ? rt::Decimal() : pstPercent(p).value_or(rt::Decimal());
  if (!calculateTax(e_, gstMode(), sys_.VATaxPercent.value(), pst, rt::Decimal::fromDouble(v.DefaultTax, 3))) {
    ui::message("There are no taxable line items entered, so |no tax amount can be calculated.", "No Taxable Line Items",
                ui::Icon::Information);
    return;
  }
  if (gstMode()) {
    spread(Spread::PST);
    select("?APIB:PSTAmount");
  } else {
    salesTaxTyped();
    select("?APIB:Tax");
  }
}

// ---- amounts
void TradeInvoiceForm::spread(Spread what) {
  if (acceptingAll()) return;
  if (!spreadOverLines(e_, what)) {
    auto [title, textShown] = noQualifyingLines(what);
    ui::message(textShown, title, ui::Icon::Information);
  }
  refresh();
}

}  // namespace twkap::trade_invoice_form
