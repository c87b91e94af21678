// The trade invoice form's totals: the pre-tax amount, the taxes by the company's mode (GST with the
// PST province and amount, or the sales tax), shipping, the distributed and disputed amounts, the
// total and the discount, and the tax button.  A tax or shipping typed here is spread over the lines.
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/windows/trade_invoice_form/trade_invoice_form.h"
#include "twkap/shared/pst_rates.h"
#include "twkap/shared/tax_mode.h"

namespace twkap::trade_invoice_form {
namespace {

// No purchase-order line of the invoice takes the amount: the title and text told in PO mode.
std::pair<std::string, std::string> noQualifyingPOLines(Spread what) {
  switch (what) {
    case Spread::Tax: return {"No Taxable Line Items", "No Taxable Line Items Exist,|Tax will be reset to 0."};
    case Spread::PST: return {"No Taxable Line Items", "No PST Taxable Line Items Exist,|PST Tax will be reset to 0."};
    case Spread::Shipping:
      return {"No Line Items Subject to Shipping", "No line items are subject to shipping,|Shipping Amount will be reset to 0."};
  }
  return {};
}

class TotalsPart : public TradePart {
 public:
  using TradePart::TradePart;

  void Build() override {
    APInvBRecord& i = form.e_.inv;
    win.group("?TOTALGROUP", "Invoice Totals");
    win.entry("?APIB:PreTaxAmount", "Pre Tax Amount", ui::use(i.PreTaxAmount, "@n-14.2")).readOnly();
    // The GST line: the company's abbreviation and percent beside the amount (GST mode only).
    win.row("?GSTLINE");
    win.prompt("?VATABBREVIATION", "GST");
    win.string("?VATAXPERCENT", ui::use(gstPercentShown_, "@s10"));
    win.entry("?APIB:VATaxAmount", "", ui::use(i.VATaxAmount, "@n-14.2"));
    win.end();
    win.row("?PSTPROVINCELINE", "PST Province");
    win.entry("?APIB:PSTProvince", "", text(i.PSTProvince)).upper();
    win.string("?PSTPROVINCEPERCENT", ui::use(pstPercentShown_, "@s10"));
    win.end();
    win.entry("?APIB:PSTAmount", "PST", ui::use(i.PSTAmount, "@n-14.2"));
    win.entry("?APIB:Tax", "Sales Tax", ui::use(i.Tax, "@n-14.2"));
    win.entry("?APIB:Freight", "Shipping", ui::use(i.Freight, "@n-14.2"));
    win.entry("?APIB:ApprovedAmount", "Distributed", ui::use(i.ApprovedAmount, "@n-14.2")).readOnly();
    win.entry("?APIB:NotApproved", "Disputed", ui::use(i.NotApproved, "@n-14.2"));
    win.entry("?APIB:DisuptedReason", "Dispute Reason", text(i.DisuptedReason));
    win.entry("?INVOICETOTAL", "Total", shown([this] { return money(invoiceTotal(form.e_.inv)); })).readOnly().right();
    win.entry("?APIB:Discount:2", "Discount", ui::use(i.Discount, "@n-14.2")).readOnly();
    win.button("?CALCTAX", "Calculate Tax");
    win.end();
  }

  void Wire() override {
    form.hooks.arrangeTaxFields = [this] { arrangeTaxFields(); };
    form.hooks.spread = [this](Spread what) { spread(what); };
    onAccepted("?APIB:Tax", [this] { salesTaxTyped(); });
    onAccepted("?CALCTAX", [this] { calcTax(); });
    onAccepted("?APIB:VATaxAmount", [this] { gstTyped(); });
    onAccepted("?APIB:PSTAmount", [this] { spread(Spread::PST); });
    onAccepted("?APIB:PSTProvince", [this] { provinceChanged(); });
    onAccepted("?APIB:Freight", [this] { spread(Spread::Shipping); });
    onAccepted("?APIB:NotApproved", [this] { form.refresh(); });
  }

  void Opened() override {
    arrangeTaxFields();
    win["?APIB:Discount:2"].hide(form.e_.inv.Discount.value() == rt::Decimal());
  }

 private:
  void provinceChanged() {
    if (acceptingAll()) return;
    const std::string p = rt::clip(form.e_.inv.PSTProvince.str());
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
  void arrangeTaxFields() {
    const bool gst = gstMode();
    win["?GSTLINE"].hide(!gst);
    win["?PSTPROVINCELINE"].hide(!gst);
    win["?APIB:PSTAmount"].hide(!gst);
    win["?APIB:Tax"].hide(gst);
    auto percent = [](const rt::Decimal& p) { return rt::clip(rt::left(rt::format(p, "@n10.3"))) + "%"; };
    APVendorRecord v;
    const bool vendor = readVendor(form.e_.inv.VendorID, v);
    if (gst) {
      const std::string abbreviation = rt::clip(form.sys_.VATAbbreviation.str());
      win["?VATABBREVIATION"].text(abbreviation.empty() ? "GST" : abbreviation);
      gstPercentShown_ = percent(form.sys_.VATaxPercent.value());
    }
    showProvincePercent();
    const rt::Decimal vendorRate = vendor ? rt::Decimal::fromDouble(v.DefaultTax, 3) : rt::Decimal();
    bool button = form.sys_.VATaxPercent.value() != rt::Decimal();
    if (canadianTaxes()) {
      const std::string p = rt::clip(form.e_.inv.PSTProvince.str());
      const rt::Decimal pst = p.empty() ? rt::Decimal() : pstPercent(p).value_or(rt::Decimal());
      win["?CALCTAX"].tip("Calculate GST at " + percent(form.sys_.VATaxPercent.value()) + "\nand PST at " + percent(pst));
      button = true;
    } else if (vendorRate != rt::Decimal()) {
      win["?CALCTAX"].tip("Calculate sales \ntax at " + percent(vendorRate));
      button = true;
    }
    win["?CALCTAX"].hide(!button);
    win.displayAll();
  }

  void showProvincePercent() {
    const std::string p = rt::clip(form.e_.inv.PSTProvince.str());
    auto pct = p.empty() ? std::nullopt : pstPercent(p);
    pstPercentShown_ = pct ? rt::clip(rt::format(*pct, "@n7.3")) + "%" : "";
  }

  bool gstMode() const { return twkap::gstMode(form.sys_); }

  void salesTaxTyped() {
    if (acceptingAll()) return;
    if (form.e_.inv.NonDiscountable.value() == rt::Decimal()) form.e_.inv.NonDiscountable = form.e_.inv.Tax.value();
    if (!gstMode()) spread(Spread::Tax);
    form.e_.inv.Discount = discountFromRate(form.e_.inv, form.discountRate_);
    form.hooks.showDiscount();
  }

  // A GST amount typed over the computed one is the invoice's: it goes into the distributed amount
  // and the total, and in Canada the invoice's GST rate follows it.
  void gstTyped() {
    if (acceptingAll() || viewOnly()) return;
    APInvBRecord& i = form.e_.inv;
    if (canadianTaxes()) {
      const rt::Decimal pre = i.PreTaxAmount.value();
      i.VATaxRate = pre == rt::Decimal() ? 0.0 : (i.VATaxAmount.value() * rt::Decimal(100) / pre).toDouble();
    }
    if (form.e_.po) totalsFromPOMarks(form.e_);
    else i.ApprovedAmount = i.PreTaxAmount.value() + i.Tax.value() + i.VATaxAmount.value() + i.PSTAmount.value() + i.Freight.value();
    form.refresh();
  }

  void calcTax() {
    if (viewOnly()) return;
    APVendorRecord v;
    readVendor(form.e_.inv.VendorID, v);
    const std::string p = rt::clip(form.e_.inv.PSTProvince.str());
    const rt::Decimal pst = p.empty() ? rt::Decimal() : pstPercent(p).value_or(rt::Decimal());
    if (!calculateTax(form.e_, gstMode(), form.sys_.VATaxPercent.value(), pst, rt::Decimal::fromDouble(v.DefaultTax, 3))) {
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

  // A header amount spread over the lines; none qualifying is told.
  void spread(Spread what) {
    if (acceptingAll()) return;
    if (!spreadOverLines(form.e_, what)) {
      auto [title, textShown] = InvoiceMOD().ReconcilePO ? noQualifyingPOLines(what) : noQualifyingLines(what);
      ui::message(textShown, title, ui::Icon::Information);
    }
    form.refresh();
  }

  std::string pstPercentShown_, gstPercentShown_;
};

}  // namespace

std::unique_ptr<FramePart> makeTotalsPart(TradeInvoiceForm& f) { return std::make_unique<TotalsPart>(f); }

}  // namespace twkap::trade_invoice_form
