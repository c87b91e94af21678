// The vendor form's Invoice History tab: the vendor's invoices by state, their totals, the search
// and the actions on the highlighted invoice.
#include <map>

#include "rt/text.h"
#include "twkap/checks/windows/check_windows.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/vendors/windows/vendor_form/vendor_form.h"
#include "ui/services.h"
#include "twkap/lien_waivers/windows/lien_windows.h"

namespace twkap::vendor_form {
namespace {

using vendor_ui::shown;

// Build lays out the search row from these names and searchFields shows or hides the value fields
// by them, so both work on the same controls.
constexpr SearchControls kInvoiceSearch{"?SearchType", "?SearchText", "?SearchDate",
                                        "?PopCalendar:SearchDate", "?SearchAmount", "?Search"};

// Zero shows as blank: 0 gives "" and 12 gives "12".
std::string count(long n) { return n ? std::to_string(n) : ""; }

// Three settings decide what is shown: the tab in front, the job limit and the Totals box.
// refreshInvoices applies them to the list and the totals. The actions fetch the highlighted
// invoice into the shared API1 record, work from there, and mostly refresh afterwards. Searching
// has two ways: through the file, stepping over kept hits, or, once the list holds all its rows,
// through the list itself.
class InvoiceHistoryPart : public VendorFormPart {
 public:
  using VendorFormPart::VendorFormPart;

  void Build() override {
    // The tabs only choose which invoices the list shows: they hold nothing and take only their row.
    win.sheet("?Sheet2");
    // The order of the tabs is fixed: the chosen position is turned into a HistoryTab, where 1 is
    // all, 2 open and 3 paid. The filter, the totals and the counts depend on it.
    win.tab("?InvoiceHistoryAllInvoicesTab", "All Invoices");
    win.tab("?InvoiceHistoryOpenInvoicesTab", "Open and Ready to Pay Invoices");
    win.tab("?InvoiceHistoryPaidInvoicesTab", "Fully Paid Invoices");
    win.end();
    win.end();
    win.list("?Browse:2");
    win.row();
    // its own prompt, so that the prompt goes with it where there is no job cost
    win.entry("?InvoiceJobLimit", "Job Limit", ui::use(jobLimit_, "@s10")).upper();
    win.button("?CallLookup:2", "...");
    win.check("?CalcTotals", "Totals:", ui::use(calcTotals_, "@n1"));
    win.prompt("?TotalRecordsPrompt", "Total Records:").hide();
    // the number of invoices of the tab in front
    win.string("?LOC:TotalInvoices", shown([this] { return count(totals_.invoices); }));
    // One of the three counts is visible at a time. These two start hidden because the first tab
    // starts in front; refreshInvoices switches them.
    win.string("?LOC:TotalOpenInvoices", shown([this] { return count(totals_.open); })).hide();
    win.string("?LOC:TotalPaidInvoices", shown([this] { return count(totals_.fullyPaid); })).hide();
    // The text is worked out from totals_ when the control is displayed, so a change of totals_
    // has to be followed by a display.
    win.string("?InvoiceTotal", shown([this] { return money(totals_.invoiced, true); }));
    win.string("?PaidTotal", shown([this] { return money(totals_.paid, true); }));
    win.string("?RemainingTotal", shown([this] { return money(totals_.remaining, true); }));
    win.end();
    searchRow(kInvoiceSearch, searchType_, kInvoiceSearchTypes, searchText_, searchDate_, searchAmount_);
    win.row();
    win.prompt("?FlagsLegend", "");
    win.row();   // the mark a voided invoice carries in the list, beside its meaning
    win.image("?Image2", "~void.ico");
    win.prompt("?VoidedPrompt", "Invoice has been Voided");
    win.stretch();
    win.end();
    win.end();
    win.row();
    win.button("?ViewInvoice", "&View Highlighted Invoice");
    win.button("?PlaceHold", "Place Hold on Highlighted Invoice");
    win.button("?ReleaseHold", "Release Hold on Highlighted Invoice");
    win.end();
    win.row();
    win.button("?SelectForPayment", "Select for Payment");
    win.button("?VoidCheck", "Void Check");
    win.button("?VoidInvoice", "Void Invoice");
    win.button("?PrintLienWaiver", "Print Lien Waiver");
    win.button("?SendTo", "Send List Contents To...");
    win.end();
  }

  void Lists() override {
    // The minus puts the latest invoice date first, and the invoice number settles the order
    // within one day. The vendor number is taken from the form at each call, so a reset follows a
    // change of vendor.
    invoices_ = childList(Access_APInvAlias, APInvRecord::KeyVendorID, 1,
                          std::vector<std::string>{"-API1:InvoiceDate", "API1:InvoiceID"},
                          [this] { API1.VendorID = form.vendor().VendorID; });
    // The sheet picks the order by tab, so tabs 2 and 3 need one each beside the order given
    // above. They are the same, and the tabs differ by the filter.
    for (int n = 2; n <= 3; ++n) invoices_->rows.order({"-API1:InvoiceDate", "API1:InvoiceID"});
    auto& ib = *(invoices_->browse = std::make_unique<ui::Browse>(form, win["?Browse:2"], invoices_->rows));
    // These two columns have no text; onRow puts icons into cells 0 and 1. A column added before
    // them would shift those indexes.
    addColumn(ib, "", "", [] { return std::string(); }, 10).iconOnly = true;
    addColumn(ib, "", "", [] { return std::string(); }, 10).iconOnly = true;
    addColumn(ib, "API1:InvoiceNo", "Invoice #", [] { return API1.InvoiceNo.str(); }, 43);
    addColumn(ib, "API1:Description", "Description", [] { return rt::cutChars(API1.Description.str(), 30); }, 88);
    addColumn(ib, "API1:InvoiceDate", "Invoice Date", [] { return shortDate(API1.InvoiceDate); }, 41, ui::Align::Right);
    addColumn(ib, "API1:Type", "", [] { return API1.Type.str(); }, 10);
    addColumn(ib, "", "", [] { return invoiceRowValues(API1).flag; }, 4);
    addColumn(ib, "API1:PaidDate", "Paid Date", [] { return shortDate(API1.PaidDate); }, 35, ui::Align::Right);
    addColumn(ib, "API1:CheckNo", "Check #", [] { return rt::cutChars(API1.CheckNo.str(), 10); }, 40);
    addColumn(ib, "API1:ApprovedAmount", "Amount", [] { return money(API1.ApprovedAmount.value()); }, 54,
              ui::Align::Right);
    addColumn(ib, "", "Amt. Paid", [] { return money(invoiceRowValues(API1).paidAmount); }, 54, ui::Align::Right);
    addColumn(ib, "", "Amt. Remaining", [] { return money(invoiceRowValues(API1).openAmount); }, 54, ui::Align::Right);
    addColumn(ib, "API1:InvoiceID", "Ref", [] { return std::to_string(API1.InvoiceID); }, 24, ui::Align::Right);
    // Columns count from 1 here: two icons, number, description and date are 1 to 5, so 6 and 7
    // are the type and the flag. Inserting a column ahead of them means changing these numbers.
    ib.group("Flags*", 6, 7);
    ib.icons({"~attach.ico", "~checkoff.ico", "~redlist.ico", "~void.ico", "~voider.ico"});
    ib.ordersByTab(win["?Sheet2"]);
    // Tab and job limit are read for each row tested, so a change of either shows as soon as the
    // list is reset.
    ib.filter([this] { return invoiceInTab(API1, HistoryTab(std::max(1, win["?Sheet2"].choice())), jobLimit_); });
    // Besides the icons, this notes which invoice each loaded row stands for, so that searchFile
    // can find an invoice on the page without fetching its rows again.
    ib.onRow([this](ui::Row& r) {
      InvoiceRowValues v = invoiceRowValues(API1);
      r.cells[0].icon = v.markIcon;
      r.cells[1].icon = v.attachIcon;
      rowInvoice_[r.pos.id] = API1.InvoiceID;
    });
    ib.onPage([this](std::vector<ui::Row>& rows) {
      vendor_ui::greenBar(rows);
      win["?SendTo"].disable(rows.empty());  // nothing to send from an empty list
    });
  }

  void Wire() override {
    // jobAccepted and jobLookup run the job browse by this number.
    form.runProcedure(6, [] { BROWSEJCHEADER(); });
    onAccepted("?CallLookup:2", [this] { jobLookup(); });
    onAccepted("?InvoiceJobLimit", [this] { if (!acceptingAll()) refreshInvoices(); });
    onAccepted("?CalcTotals", [this] {
      if (acceptingAll()) return;
      // With the box cleared the refresh no longer computes totals, so the old sums have to be
      // emptied here or they would stay on display.
      if (!calcTotals_) totals_ = {};
      refreshInvoices();
    });
    onAccepted("?SearchType", [this] { searchFields(); });
    for (const char* eq : {"?SearchText", "?SearchDate", "?SearchAmount"})
      onAccepted(eq, [this] {
        if (acceptingAll()) return;
        // Once the list holds all its rows, a new value is looked for among them. Until then the
        // kept hits are dropped, because they answer the value entered before, and the file is
        // searched afresh.
        if (holdsAll_) {
          searchList();
        } else {
          hits_.clear();
          searchFile();
        }
      });
    onAccepted("?Search", [this] {
      // Takes over what stands in the fields, even if it has not been accepted yet. The hits are
      // kept here, so pressing Search again moves on to the next one.
      for (const char* eq : {"?SearchText", "?SearchDate", "?SearchAmount"}) win[eq].update();
      if (currentSearch().present()) searchFile();
    });
    onAccepted("?PopCalendar:SearchDate", [this] {
      searchFile();
      // A calendar that returns 0 leaves the date as it was.
      if (int d = ui::calendar(searchDate_)) searchDate_ = d;
      win["?SearchDate"].display();
    });
    onAccepted("?ViewInvoice", [this] { viewInvoice(); });
    onAccepted("?PlaceHold", [this] { hold(true); });
    onAccepted("?ReleaseHold", [this] { hold(false); });
    onAccepted("?SelectForPayment", [this] { selectForPayment(); });
    onAccepted("?VoidCheck", [this] { voidCheck(); });
    onAccepted("?VoidInvoice", [this] { voidInvoice(); });
    onAccepted("?PrintLienWaiver", [this] { lienWaiver(); });
    onAccepted("?SendTo", [this] {
      // the list keeps every row from now on (the in-list search follows it)
      if (!holdsAll_) invoices_->browse->holdAll(true);
      // Stays set for the life of this part, so holdAll is asked for once, however often the list
      // is sent.
      holdsAll_ = true;
      sendListContents(*invoices_->browse,
                       "Invoices for Vendor (" + std::to_string(form.vendor().VendorID) + ") " + form.vendor().VendorName.str(), false);
    });
  }

  void Open() override {
    // Key gets the double click and F2 through these alerts.
    win["?Browse:2"].alert(ui::MouseLeft2);
    win["?InvoiceJobLimit"].alert(ui::F2Key);   // F2 presses the job lookup
    searchFields();
    // a vendor opened to view changes nothing: no holds, selections or voids from it
    for (const char* eq : kWritingButtons) win[eq].disable(viewOnly());
  }

  // The hits belong to the vendor shown before; kept, they would lead the next search to that
  // vendor's invoices.
  void VendorChanged() override {
    hits_.clear();
    invoices_->browse->resetFromStart();
    if (calcTotals_) computeTotals();
  }

  // The job is checked when its own field is being accepted; other fields pass without a check.
  bool Accepted() override { return !field("?InvoiceJobLimit") || jobAccepted(); }

  bool Key(int key) override {
    if (key == ui::MouseLeft2 && field("?Browse:2")) {
      // When the form was reached from invoice entry the double click does nothing, but it still
      // counts as handled.
      if (ReportFilter.str() != "Invoice Entry") press("?ViewInvoice");
      return true;
    }
    if (key == ui::F2Key && field("?InvoiceJobLimit")) {
      press("?CallLookup:2");
      return true;
    }
    return false;
  }

  void NewSelection() override {
    if (field("?SearchDate")) hits_.clear();
    // Another tab means another filter, other totals and another count.
    if (field("?Sheet2")) refreshInvoices();
  }

 private:
  // An empty limit means no limit and passes. A job that is not found opens the job browse, and
  // leaving that without a choice puts the user back in the field and returns false.
  bool jobAccepted() {
    if (acceptingAll() || jobLimit_.empty()) return true;
    if (placeJob(JCH, jobLimit_)) return true;
    if (Run(6, ui::SelectRecord) != ui::RequestCompleted) {
      select("?InvoiceJobLimit");
      return false;
    }
    jobLimit_ = JCH.JobID.str();
    win["?InvoiceJobLimit"].display();
    return true;
  }

  void jobLookup() {
    // The button or F2 can come before the typed text is accepted, so it is fetched from the
    // control first.
    win["?InvoiceJobLimit"].update();
    // Clearing the record first leaves the typed job as its sole value, with nothing over from a
    // job read earlier. A cancelled browse changes neither the limit nor the list.
    JCH.clear();
    JCH.JobID = jobLimit_;
    if (Run(6, ui::SelectRecord) == ui::RequestCompleted) {
      jobLimit_ = JCH.JobID.str();
      win["?InvoiceJobLimit"].display();
      refreshInvoices();
    }
  }

  // ---- payment selection and voids of the highlighted invoice
  static constexpr const char* kWritingButtons[] = {"?PlaceHold", "?ReleaseHold", "?SelectForPayment", "?VoidCheck",
                                                    "?VoidInvoice"};
  void selectForPayment() {
    // The button is disabled in a form opened to view; this holds the same rule for any other way
    // into the method.
    if (viewOnly()) return;
    if (!requireInvoiceActionRight(UserID.str(), InvoiceAction::PaySelection)) return;
    // Brings the highlighted invoice into API1, which the checks below read. If that fails there
    // is nothing to act on.
    if (!invoices_->browse->fetchSelected()) return;
    if (API1.PayStatusFlag == "P") {
      ui::message("This invoice has already been paid.", "Cannot Select for Payment", ui::Icon::Information);
      return;
    }
    // An amount pending or retention waiting to be posted means the invoice is already selected.
    // It is not selected a second time; printing the checks is offered instead, and the list is
    // read again afterwards because that can change the invoice.
    if (!API1.PendingPayments.isZero() || !API1.RetentionToBePosted.isZero()) {
      if (ui::message("This invoice has already been selected for payment.|Would you like to print checks now?", "Confirm Print Checks",
                      ui::Icon::Question, "&Yes|&No", 1) == 1) {
        checks::CheckOptions();
        refreshInvoices();
      }
      return;
    }
    // The invoice number travels in the whole part and 12 in the decimals: invoice 1234 gives
    // 123412, which at scale 2 is 1234.12. The number is widened before it is multiplied, since
    // times 100 would overflow 32 bits from 42,949,673 on.
    DecimalVariable = rt::Decimal::fromScaled((long long)API1.InvoiceID * 100 + 12, 2);
    ui::GlobalRequest = 0;
    APPaySelect();
    // Emptied after the window closes, so that the next user of this shared variable does not find
    // this invoice in it.
    DecimalVariable = 0;
    refreshInvoices();
  }
  // The waiver of the check that paid the highlighted invoice: found, or made when the user agrees.
  void lienWaiver() {
    if (!requireInvoiceActionRight(UserID.str(), InvoiceAction::LienWaiver)) return;
    // Cleared before the first early return, so that a limit left by another window does not
    // outlast this call.
    GlobalReportLimit = 0;
    if (!invoices_->browse->fetchSelected()) return;
    if (API1.PayStatusFlag.str() != "P") {
      ui::message("The highlighted invoice has not been paid,|so no Lien Waiver can be printed", "Invoice Not Paid",
                  ui::Icon::Information);
      return;
    }
    if (rt::clip(API1.CheckNo.str()).empty()) {
      ui::message("There is no check number associated with the highlighted|invoice, so no Lien Waiver can be printed",
                  "Check Number Missing", ui::Icon::Information);
      return;
    }
    // A result of 0 means the check has no waiver yet. The question below is then asked, unless
    // the form is view only, and a creation that fails gives 0 again, so the window stays closed.
    uint32_t waiver = lienWaiverOfCheck(API1.VendorID, API1.CheckNo.str());
    if (!waiver && !viewOnly() &&   // a form opened to view makes no waiver
        ui::message("A lien waiver has not been created for the highlighted|invoice, would you like to create one now?",
                    "Confirm Creation of Lien Waiver", ui::Icon::Question, "&Yes|&No") == 1)
      waiver = createLienWaivers(API1.rec(), UserID.str()).value_or(0);
    // the lien waiver window, opened on that one waiver
    if (waiver) {
      // The limit tells the window which waiver to open on. It is cleared again below, whether or
      // not the window was run.
      GlobalReportLimit = int32_t(waiver);
      LimitLienWaivers();
    }
    GlobalReportLimit = 0;
  }

  void voidCheck() {
    if (viewOnly()) return;
    if (!requireInvoiceActionRight(UserID.str(), InvoiceAction::VoidCheck)) return;
    if (!invoices_->browse->fetchSelected()) return;
    if (API1.CheckNo.empty()) {
      ui::message("There is no check number associated with the highlighted|invoice, so no check void is possible.",
                  "Check Number Missing", ui::Icon::Information);
      return;
    }
    // Vendor and check number are handed to the void window through shared values. They are set
    // just before it and emptied just after, so that another opening of that window does not start
    // on this check.
    VoidVendor() = API1.VendorID;
    VoidCheckNumber() = rt::clip(API1.CheckNo.str());
    ui::GlobalRequest = 0;
    BrowseAPVoid();
    VoidVendor() = 0;
    VoidCheckNumber().clear();
    refreshInvoices();
  }
  void voidInvoice() {
    if (viewOnly()) return;
    if (!requireInvoiceActionRight(UserID.str(), InvoiceAction::VoidInvoice)) return;
    if (!invoices_->browse->fetchSelected()) return;
    // Kept apart from API1, which is a shared record and may move on while other invoices are
    // read.
    const uint32_t id = API1.InvoiceID;
    bool voidable = false;
    // The invoice must be among those the payment rules list as voidable for this vendor; one
    // match is enough.
    for (const auto& i : payments::voidableInvoices(API1.VendorID)) voidable |= i.InvoiceID == id;
    if (!voidable) {
      ui::message("The highlighted invoice is not available|for automatic invoice voiding.", "Unable to Auto-Void Invoice",
                  ui::Icon::Information);
      return;
    }
    // The vendor and, through the report limit, the invoice number are passed to the void window,
    // and both are reset once it closes.
    VoidVendor() = API1.VendorID;
    GlobalReportLimit = int32_t(id);
    ui::GlobalRequest = 0;
    BrowseAPInvoiceVoid();
    GlobalReportLimit = 0;
    VoidVendor() = 0;
    refreshInvoices();
  }

  void viewInvoice() {
    if (!invoices_->browse->fetchSelected()) return;
    const uint32_t id = API1.InvoiceID;
    // The window works on API while the list uses API1, so the invoice is looked up again there by
    // its number. If it cannot be found, nothing opens.
    if (!placePostedInvoice(API, id)) return;
    CloseAll = 0;
    BadType = "*";  // overview: the invoice is only shown
    GlobalRequest = ChangeRecord;
    OVVIEWAPINV();
    BadType = "";
    GlobalRequest = GlobalResponse = 0;
    // Returns the list's own record to the viewed invoice before repositioning, so that the
    // highlight stays on it.
    if (placePostedInvoice(API1, id)) invoices_->browse->reposition();
  }

  // "Place Hold" asks for the reason in the payment hold window; "Release Hold" keeps the reason.
  // Both act on the invoice as the list showed it: one another station changed since is refused,
  // named, and its row shown as it is now.
  void hold(bool place) {
    if (viewOnly()) return;
    if (invoices_->browse->fetchShown()) {
      // The copy and its stamp are taken before the reason window opens. Changes made elsewhere
      // while the user is typing can then be told from what the list showed.
      const ShownInvoice shown{API1.rec(), stampOf(API1)};
      const uint32_t id = shown.rec.InvoiceID;
      bool changed = false;
      std::string why;
      // Placing acts on an invoice without a hold and releasing on one with a hold; the other two
      // cases do nothing.
      if (place && shown.rec.HoldPayment == 0) {
        // Preset to "not confirmed", with an empty reason, so that a window closed without
        // confirming places no hold and an earlier reason does not come back.
        HoldConfirmed() = "0";
        HoldReason() = "";
        HoldPayment();
        if (rt::clip(HoldConfirmed()) == "1") changed = placeInvoiceHold(shown, HoldReason(), UserID.str(), &why);
      } else if (!place && shown.rec.HoldPayment != 0) {
        changed = releaseInvoiceHold(shown, UserID.str(), &why);
      }
      if (!why.empty()) ui::message(why, "Payment Hold", ui::Icon::Exclamation);
      // A refusal reloads the row as well as a success, because it means the list is out of date.
      // If the invoice can no longer be found, the list starts from the top.
      if (changed || !why.empty()) {
        invoices_->rows.reset();
        if (!placePostedInvoice(API1, id) || !invoices_->browse->reposition())
          invoices_->browse->resetFromStart();
      }
    }
    select("?OK");
  }

  // A sheet with no tab chosen yet gives 0, which is raised to 1, so it counts as the first tab.
  HistoryTab historyTab() { return HistoryTab(std::max(1, win["?Sheet2"].choice())); }

  void computeTotals() {
    win.busy(true);
    // The result can be empty, and the earlier totals then stay. The busy pointer is switched off
    // before that is looked at, so it ends either way.
    auto t = invoiceTotals(form.ownedVendor(), historyTab(), jobLimit_);
    win.busy(false);
    if (t) totals_ = *t;
  }

  // Brings list, counts and totals into line with the tab, the job limit and the Totals box. On
  // tab 2, for example, the open count is shown and the other two are hidden.
  void refreshInvoices() {
    win["?TotalRecordsPrompt"].hide(!calcTotals_);
    const HistoryTab tab = historyTab();
    win["?LOC:TotalInvoices"].hide(tab != HistoryTab(1));
    win["?LOC:TotalOpenInvoices"].hide(tab != HistoryTab(2));
    win["?LOC:TotalPaidInvoices"].hide(tab != HistoryTab(3));
    // Comes before the displays at the end, which draw their text from totals_.
    if (calcTotals_) computeTotals();
    invoices_->browse->resetFromStart();
    for (const char* eq : {"?LOC:TotalInvoices", "?LOC:TotalOpenInvoices", "?LOC:TotalPaidInvoices", "?InvoiceTotal",
                           "?PaidTotal", "?RemainingTotal"})
      win[eq].display();
  }

  InvoiceSearch currentSearch() const {
    InvoiceSearch s;
    s.type = invoiceSearchType(searchType_);
    s.text = searchText_;
    s.date = searchDate_;
    s.amount = searchAmount_;
    return s;
  }

  // Names the one value field that goes with the search type, or null when there is no type.
  // Callers have to allow for the null. A new search type needs a case here, or it gets no field.
  const char* searchValueField() const {
    switch (invoiceSearchType(searchType_)) {
      case InvoiceSearchType::InvoiceNo:
      case InvoiceSearchType::Description:
      case InvoiceSearchType::CheckNo: return "?SearchText";
      case InvoiceSearchType::InvoiceDate:
      case InvoiceSearchType::PaidDate: return "?SearchDate";
      case InvoiceSearchType::Amount:
      case InvoiceSearchType::AmountPaid:
      case InvoiceSearchType::AmountRemaining: return "?SearchAmount";
      case InvoiceSearchType::None: break;
    }
    return nullptr;
  }

  // An empty name stands for "no field" here, in place of the null.
  void searchFields() { showSearchValue(kInvoiceSearch, searchValueField() ? searchValueField() : ""); }

  void searchFocus() {
    if (const char* eq = searchValueField()) select(eq);
  }

  static void noInvoices() {
    ui::message("No invoices found within selected search criteria.", "Search Unsuccessful", ui::Icon::Information);
  }

  // The order the list shows now: its sort header's first column, else its own order.
  void listOrder(int& column, bool& descending) {
    column = 0;
    descending = false;
    // The sort header gives the column with its direction as the sign: -3 becomes column 3,
    // descending. Without a header or without sort entries the result stays 0 and ascending, which
    // stands for the list's own order.
    if (BrowseSortHeader* s = form.sortHeader(*invoices_->browse)) {
      const int c = s->GetSortColumn();
      if (!s->SortEntries().empty()) {
        column = c < 0 ? -c : c;
        descending = c < 0;
      }
    }
  }

  // The search over the file: the hits are kept, and each Search shows the next one.
  void searchFile() {
    if (acceptingAll()) return;
    // Empty hits mean a new search; otherwise this call steps on through the ones found before.
    // That is why whatever makes them out of date has to clear them.
    if (hits_.empty()) {
      hits_ = findInvoiceHits(form.ownedVendor(), currentSearch(), historyTab(), jobLimit_);
      if (hits_.empty()) {
        noInvoices();
        searchFocus();
        return;
      }
      int column = 0;
      bool descending = false;
      listOrder(column, descending);
      // Sorted the way the list is, so that repeated searches move through the invoices in the
      // order the user sees.
      sortInvoiceHits(hits_, column, descending);
      nextHit_ = 1;
    }
    // nextHit_ counts from 1 and goes round: with 3 hits, the fourth search finds it at 4 and
    // starts again at the first.
    if (nextHit_ > hits_.size()) nextHit_ = 1;
    const uint32_t want = hits_[nextHit_ - 1].invoiceId;
    ui::Browse& b = *invoices_->browse;
    bool shownRow = false;
    // selected() counts from 1 and the rows from 0, so the scan begins just after the highlighted
    // row: with row 3 highlighted it starts at rows()[3], the fourth.
    for (std::size_t i = std::size_t(std::max(b.selected(), 0)); i < b.rows().size() && !shownRow; ++i)
      if (rowInvoice_[b.rows()[i].pos.id] == want) shownRow = b.selectRow(int(i) + 1);
    // The invoice is not further down this page. The list is moved to it through API1, and the
    // page, which may now hold other rows, is scanned from its start.
    if (!shownRow) {
      if (placePostedInvoice(API1, want) && b.reposition())
        for (std::size_t i = 0; i < b.rows().size(); ++i)
          if (rowInvoice_[b.rows()[i].pos.id] == want) {
            b.selectRow(int(i) + 1);
            break;
          }
    }
    // Moves on even if the row could not be shown, so that one missing invoice does not stop the
    // search there.
    ++nextHit_;
    searchFocus();
  }

  // The search over the rows the list holds: from the row after the highlighted one, round again.
  void searchList() {
    ui::Browse& b = *invoices_->browse;
    const InvoiceSearch s = currentSearch();
    const int n = int(b.rows().size()), from = b.selected();
    for (int k = 1; k <= n; ++k) {
      // With 5 rows and the last highlighted, k = 1 gives (5 - 1 + 1) % 5 = 0, the first row; k =
      // 5 comes back to the highlighted row itself. A negative remainder is lifted into range
      // below. An empty list skips the loop, so there is no division by zero.
      int i = (from - 1 + k) % n;  // from the row after the highlighted one
      if (i < 0) i += n;
      // The fetch loads the row into API1, which the match then reads; a row that cannot be
      // fetched is passed over.
      if (b.source().fetch(b.rows()[std::size_t(i)].pos) && matchesListSearch(API1, s)) {
        b.selectRow(i + 1);
        searchFocus();
        return;
      }
    }
    noInvoices();
    searchFocus();
  }

  // An empty job limit means invoices of any job. The starting search type decides which value
  // field Open shows.
  std::string jobLimit_, searchType_ = "Invoice #", searchText_;
  int32_t searchDate_ = 0;
  rt::Decimal searchAmount_;
  uint8_t calcTotals_ = 0;
  InvoiceTotals totals_;
  // The invoices found by the last file search, in list order; empty means the next search has to
  // read the file.
  std::vector<InvoiceHit> hits_;
  std::size_t nextHit_ = 1;
  bool holdsAll_ = false;
  // From a row's position to its invoice number, written as rows are loaded.
  std::map<int64_t, uint32_t> rowInvoice_;
  std::unique_ptr<ChildList> invoices_;
};

}  // namespace

// Hands the form this part as its base type, since the class itself is local to the file.
std::unique_ptr<VendorFormPart> makeInvoiceHistoryPart(VendorForm& f) { return std::make_unique<InvoiceHistoryPart>(f); }

}  // namespace twkap::vendor_form
