// "Trade Invoice Entry" as a frame and its concerns: the form (controls, events, wizard, the save) is
// declared here; the vendor and header entries, the purchase order, the payment, the taxes and the
// lines are each handled in a file of their own.
#pragma once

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

class TradeInvoiceForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit TradeInvoiceForm(int req);

  ui::Level Init() override;

  // The vendor-name list is read (once a session) when it is first dropped down.
  ui::Level TakeEvent() override;

  ui::Level TakeWindowEvent() override;
  ui::Level TakeNewSelection() override;

  ui::Level Kill() override;

 private:
  struct LineRow {
    uint32_t at = 0;
  };
  static constexpr int kLinesTab = 2, kDiscountsTab = 3, kAttachmentsTab = 4;
  const APDetBRecord& line() const;
  const APDetBRecord& lineAt(const LineRow& r) const;
  static rt::Decimal taxShipping(const APDetBRecord& l);

  bool instantCheckRight();

  // ---- a new invoice's defaults
  void prime();

  // ---- the vendor
  void vendorTyped();

  // ---- the vendor-name list: the invoice's vendor, the vendors a typed name matches, or them all
  enum class VendorList { Current, Matches, All };
  static constexpr std::size_t kMostMatches = 500;
  void fillVendorList(const std::vector<VendorName>& names, VendorList kind);
  // The list shows the invoice's vendor (the whole list is read only when it is dropped down).
  void showVendorName();
  void vendorPicked();

  void lookupVendor();

  // The vendor's defaults; asked about a vendor who prefers subcontract invoices.
  void takeVendorDefaults(bool interactive);

  void warnInsurance(const APVendorRecord& v);
  void moreInfo();
  // A changed description goes to the lines that still carry the one it replaces.
  void descriptionChanged();

  // ---- the vendor's invoice number, warned when the vendor has it already
  void invoiceNumberTyped();

  // ---- wizard: vendor, header, tabs and totals one step at a time
  static constexpr int kLastStep = 4;
  void setWizardMode();
  void showWizardStep();

  // ---- notes, kept in the entry until the invoice is saved
  std::string notesHeading() const;

  // ---- the purchase order billed
  const PODetailRecord& poLine() const;
  const PODetailRecord& poLineAt(const LineRow& r) const;
  // The item id in parentheses before the description, cut to 60 characters.
  static std::string poDescription(const PODetailRecord& l);
  rt::Decimal notReceived(const PODetailRecord& l) const;
  void arrangePOMode();
  // "Mark as Fully Received" is offered only for an order without inventory or serialised items:
  // those lines are received one by one, with their places and serial numbers.
  void showMarkAll();
  void reloadPOLines();
  // The invoice's amounts from the marks of the order's lines.
  void totalsFromPO();
  // The order the invoice reconciles now (the number kept when the PO number was last entered).
  std::string savedPONumber() const;
  // Only one order per invoice: switching drops this invoice's reconciliation with the one it had.
  bool switchAgreed(const std::string& caption);
  void poNumberTyped();
  void lookupPO();
  void refusePO();
  // The order chosen (the switch agreed to already): refused when fully reconciled, asked about
  // when another invoice reconciles it, else taken over.
  void choosePO(const POMasterRecord& po);
  void markAllLines();
  void changePOLine();

  // ---- check numbers and the instant check
  // The checks and the confirmation of an instant check; the steps after it are the subcontract
  // form's too.
  void printCheck();

  // ---- job and accounts: a value not on file opens its lookup
  void jobTyped(bool lookup);
  template <std::size_t N>
  void accountTyped(rt::String<N>& field, const char* eq, bool lookup) {
    if (acceptingAll() || request == ui::ViewRecord) return;
    field = EDITACCOUNTNUM(field.str());   // as the chart of accounts writes it
    const std::string account = rt::clip(field.str());
    auto name = ledgerAccountName(account);
    if (lookup || (!account.empty() && !name)) {
      GLM.clear();
      GLM.Account = account;
      ui::GlobalRequest = ui::SelectRecord;
      BROWSEGLMASTER();
      if (ui::GlobalResponse != ui::RequestCompleted) {
        select(eq);
        return;
      }
      field = GLM.Account;
      name = ledgerAccountName(rt::clip(GLM.Account.str()));
    }
    if (std::string(eq) == "?APIB:CheckingAccount") accountDesc_ = name.value_or("");
    win.displayAll();
  }

  // ---- header fields
  void payTypeChanged();
  // The payment fields a pay type brings: an open invoice has no account, check number or paid
  // date; a hand check the batch's (or company's) checking account in place of a card; a card
  // payment a card account and "Card".
  void applyPayDefaults();
  void showPayFields();
  void invoiceDateChanged();
  void provinceChanged();
  // The tax fields by the company's mode: in GST mode the GST line, the PST province, its percent
  // and the PST amount; otherwise the sales tax alone. The tax button shows with what it would
  // compute: GST and PST in Canada, the vendor's sales tax rate elsewhere, or whenever the company
  // has a GST percent.
  void arrangeTaxFields();
  void showProvincePercent();
  void discountFromRateTyped();
  void rateFromDiscount();
  void showDiscount();
  bool gstMode() const;
  void salesTaxTyped();
  void calcTax();

  // ---- amounts
  void spread(Spread what);
  void refresh();
  void reloadLines();

  // ---- lines: edited through the line form on the APDB buffer, kept here until OK
  void editLine(int req);
  void deleteLine();
  void afterLinesChanged();

  // ---- OK
  // The invoice stored with every check of OK (OK and Print Check); false leaves the form as it is.
  bool store();
  void ok();

  TradeEntry e_;
  SystemsRecord sys_;
  APBatchRecord batch_;
  VendorShown shownVendor_;
  std::string enteredVendor_, payType_, pstPercentShown_, gstPercentShown_, jobName_, accountDesc_;
  rt::Decimal discountRate_, retentionRate_;
  bool saved_ = false;
  uint8_t wizard_ = 0;
  std::string pickedVendor_, savedDescription_, designedFormat_;
  VendorList vendorList_ = VendorList::Current;
  int step_ = 1;
  std::unique_ptr<HeldAttachments> atts_;
  uint8_t markAll_ = 0;
  std::unique_ptr<HeldNotes> notes_;
  std::map<uint32_t, rt::Decimal> notReceived_;   // of the order's lines, by DetailID
  std::vector<LineRow> poRows_;
  LineRow poCur_;
  ui::VectorSource<LineRow> poSrc_{poRows_, poCur_};
  std::unique_ptr<ui::Browse> poList_;
  std::vector<LineRow> rows_;
  LineRow cur_;
  ui::VectorSource<LineRow> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> lines_;
};

}  // namespace twkap::trade_invoice_form
