// "Trade Invoice Entry" as a frame with one part per group and tab, on the invoice forms' shared
// frame.  The frame keeps what belongs to the whole invoice (the new invoice's defaults, the
// vendor's defaults, the wizard, the save); the vendor and header groups, the purchase order, line,
// discount, attachment and note tabs and the totals are parts, each in a file of its own.  What one
// part asks of another goes through the frame's hooks, set by the part that answers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/invoices/contract_figures.h"
#include "twkap/invoices/line_flags.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/trade_po_link.h"
#include "twkap/invoices/vendor_warnings.h"
#include "twkap/invoices/windows/invoice_form/invoice_frame.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/job_ids.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/services.h"

namespace twkap::trade_invoice_form {

using namespace invoices;
using vendor_ui::shown;
using vendor_ui::text;

// The line forms opened from here check a line and hand it back without writing it: the form keeps
// it (and a serial number still to register) until its own save. Ends the mode however they close.
class HeldLine {
 public:
  explicit HeldLine(const std::string& serialNo, const std::vector<PODetSerRecord>* serialRows = nullptr) {
    LineFlags().HoldLine = 1;
    LineFlags().HeldSerialNo = serialNo;
    LineFlags().HeldSerialRowsGiven = serialRows != nullptr;
    LineFlags().HeldSerialRows = serialRows ? *serialRows : std::vector<PODetSerRecord>();
  }
  ~HeldLine() { LineFlags().HoldLine = 0; }
  HeldLine(const HeldLine&) = delete;
  HeldLine& operator=(const HeldLine&) = delete;
  std::string serialNo() const { return rt::clip(LineFlags().HeldSerialNo.str()); }
  // The serial rows of a multi-unit order line when the reconciliation worked on them.
  const std::vector<PODetSerRecord>* serialRows() const {
    return LineFlags().HeldSerialRowsGiven ? &LineFlags().HeldSerialRows : nullptr;
  }
};

// A number in a picture, without the picture's leading blanks.
inline std::string shownNumber(const rt::Decimal& d, const char* picture) {
  const std::string s = rt::format(d, picture);
  return rt::clip(s.substr(std::min(s.size(), s.find_first_not_of(' '))));
}
inline std::string money(const rt::Decimal& d) { return shownNumber(d, "@n-14.2"); }

// A row of one of the form's lists: its place in the entry's vector.
struct LineRow {
  uint32_t at = 0;
};

class TradeInvoiceForm;
using TradePart = FormPart<TradeInvoiceForm>;

// The parts, each in its own file: the two header groups, the tabs, the totals.
std::unique_ptr<FramePart> makeVendorPart(TradeInvoiceForm& f);
std::unique_ptr<FramePart> makeHeaderPart(TradeInvoiceForm& f);
std::unique_ptr<FramePart> makePurchaseOrderPart(TradeInvoiceForm& f);
std::unique_ptr<FramePart> makeLinesPart(TradeInvoiceForm& f);
std::unique_ptr<FramePart> makeDiscountsPart(TradeInvoiceForm& f);
std::unique_ptr<FramePart> makeTotalsPart(TradeInvoiceForm& f);

class TradeInvoiceForm : public InvoiceFrame {
 public:
  explicit TradeInvoiceForm(int req);

  ui::Level Init() override;
  ui::Level TakeEvent() override;
  ui::Level TakeWindowEvent() override;

  static constexpr int kPOTab = 1, kLinesTab = 2, kDiscountsTab = 3, kAttachmentsTab = 4;

  // ---- what the parts share ----
  VendorShown shownVendor_;
  std::string enteredVendor_, payType_, jobName_, accountDesc_, savedDescription_;
  rt::Decimal discountRate_, retentionRate_;

  // The vendor's defaults; asked about a vendor who prefers subcontract invoices.
  void takeVendorDefaults(bool interactive);
  // The invoice stored with every check of OK (OK and Print Check); false leaves the form as it is.
  // `askInvoiceNumber` false: the missing invoice number was asked already (Print Check asks it first).
  bool store(bool askInvoiceNumber = true);
  void refresh() {
    hooks.refresh();
    if (hooks.poLines) hooks.poLines();
  }
  // What a line form or the order-line reconciliation leaves for the invoice when it closes (their
  // flags), done at once: after a line is saved (or the order's lines are marked) the discount is
  // computed again from its rate; after an order line is reconciled the shipping is spread again
  // over the order's lines; the focus goes on to the sales tax.
  void takeLineWork(bool linesMarked = false);

  // What one part asks of another, set by the part that answers.
  struct Hooks {
    std::function<void()> showVendorName;   // vendor part: the name list shows the invoice's vendor
    std::function<bool()> vendorsDropped;   // vendor part: the whole name list read; false when it was already
    std::function<void()> showPayFields;    // header part: the payment fields of the pay type
    std::function<void()> applyPayDefaults; // header part: the payment fields a pay type brings
    std::function<void()> arrangeTaxFields; // totals part: the tax fields by the company's mode
    std::function<void()> showDiscount;     // discounts part: the discount shown where it is
    std::function<void(Spread)> spread;     // totals part: a header amount spread over the lines, told when none takes it
    std::function<void()> refresh;          // lines part: the lines again, every value shown
    std::function<void()> poLines;          // purchase order part: the order's lines again
    std::function<void()> openedLines;      // lines part: the window opened; the list's saved widths
  } hooks;

 private:
  static constexpr int kLastStep = 4;
  void prime();
  void setWizardMode();
  void showWizardStep();
  std::string notesHeading() const;
  void ok();
  // The invoice as it was opened or last stored: a change is logged only when it differs.
  APInvBRecord logged_;

};

}  // namespace twkap::trade_invoice_form
