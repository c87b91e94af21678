// The trade invoice form's discount tab: the amount not discountable, the discount as a rate or an
// amount (each computed from the other), its expiry, and the retention rate and amount.
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/trade_invoice_form/trade_invoice_form.h"

namespace twkap::trade_invoice_form {
namespace {

class DiscountsPart : public TradePart {
 public:
  using TradePart::TradePart;

  void Build() override {
    APInvBRecord& i = form.e_.inv;
    win.tab("?DISCOUNTTAB", "Di&scounts");
    win.entry("?APIB:NonDiscountable", "Non-Discountable Amount", ui::use(i.NonDiscountable, "@n-14.2"));
    win.entry("?DISCOUNTRATE", "Rate", ui::use(form.discountRate_, "@n7.3"));
    win.entry("?APIB:Discount", "Amount", ui::use(i.Discount, "@n-14.2"));
    dateWithCalendar(win, "", "Expires", "?APIB:DiscountExpires", ui::use(i.DiscountExpires, "@d1b"), "?POPCALENDAR:4");
    win.entry("?RETENTIONRATE", "Retention Rate", ui::use(form.retentionRate_, "@n7.2"));
    win.entry("?APIB:Retention", "Retention Amount", ui::use(i.Retention, "@n-14.2"));
    win.end();
  }

  void Wire() override {
    form.hooks.showDiscount = [this] { showDiscount(); };
    onAccepted("?APIB:Discount", [this] { rateFromDiscount(); });
    onAccepted("?APIB:NonDiscountable", [this] { discountFromRateTyped(false); });
    onAccepted("?DISCOUNTRATE", [this] { discountFromRateTyped(true); });
    onAccepted("?POPCALENDAR:4", [this] {
      if (viewOnly() || !pickDate(form.e_.inv.DiscountExpires)) return;
      win.displayAll();
    });
    // the discount is computed again from its rate when its tab comes up
    onNewSelection("?Sheet", [this] {
      if (win["?Sheet"].choice() == TradeInvoiceForm::kDiscountsTab && !acceptingAll()) {
        form.e_.inv.Discount = discountFromRate(form.e_.inv, form.discountRate_);
        win.displayAll();
      }
    });
  }

  void Opened() override { form.furniture().SetCalendarButton("?APIB:DiscountExpires", "?POPCALENDAR:4"); }

 private:
  void discountFromRateTyped(bool rate) {
    if (acceptingAll()) return;
    form.e_.inv.Discount = discountFromRate(form.e_.inv, form.discountRate_);
    if (rate) expiryFromTerms();
    showDiscount();
  }

  void rateFromDiscount() {
    if (acceptingAll()) return;
    form.discountRate_ = discountRateOf(form.e_.inv);
    expiryFromTerms();
    showDiscount();
  }

  // A discount given on the invoice expires by the vendor's discount terms.
  void expiryFromTerms() {
    APVendorRecord v;
    if (readVendor(form.e_.inv.VendorID, v)) setDiscountExpiry(form.e_.inv, v);
  }

  void showDiscount() {
    const bool any = form.e_.inv.Discount.value() != rt::Decimal();
    any ? win["?APIB:Discount:2"].unhide() : win["?APIB:Discount:2"].hide();
    win["?DISCOUNTTAB"].weight(any ? 700 : 400);
    win.displayAll();
  }

};

}  // namespace

std::unique_ptr<FramePart> makeDiscountsPart(TradeInvoiceForm& f) { return std::make_unique<DiscountsPart>(f); }

}  // namespace twkap::trade_invoice_form
