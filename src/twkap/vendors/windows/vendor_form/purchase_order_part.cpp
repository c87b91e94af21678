// The vendor form's Purchase Order History tab: the vendor's purchase orders and their search.
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_form/vendor_form.h"
#include "ui/services.h"

namespace twkap::vendor_form {
namespace {

// Shows the vendor's purchase orders with a search row beneath them and opens the selected order
// for viewing. The search type decides which one value field is shown, through poValueField, and
// searchPOs matches that value against the rows the list holds. Typing a value, or pressing the
// search button, runs the same search, which moves the selection to the next match. Rows are read
// into the shared POM buffer for drawing, matching and viewing.
constexpr SearchControls kPOSearch{"?LOC:POSearchType", "?LOC:POSearchString", "?LOC:POSearchDate",
                                   "?PopCalendar:POSearchDate", "?LOC:POSearchAmount", "?POSearchButton"};

class PurchaseOrderPart : public VendorFormPart {
 public:
  using VendorFormPart::VendorFormPart;

  void Build() override {
    win.list("?POList");
    searchRow(kPOSearch, poSearchType_, kPOSearchTypes, poSearchText_, poSearchDate_, poSearchAmount_);
    win.button("?ViewPO", "View Highlighted PO");
  }

  void Lists() override {
    orders_ = childList(Access_POMaster, POMasterRecord::KeyVendorID, 1,
                        std::vector<std::string>{"-POM:IssueDate", "POM:POID"},
                        [this] { POM.VendorID = form.vendor().VendorID; });
    auto& pb = *(orders_->browse = std::make_unique<ui::Browse>(form, win["?POList"], orders_->rows));
    addColumn(pb, "", "", [] { return std::string(); }, 10).iconOnly = true;
    addColumn(pb, "POM:PONumber", "PO Number", [] { return POM.PONumber.str(); }, 88);
    addColumn(pb, "POM:IssueDate", "Issue Date", [] { return shortDate(POM.IssueDate); }, 44, ui::Align::Right);
    addColumn(pb, "POM:DefaultJob", "Job ID", [] { return POM.DefaultJob.str(); }, 78);
    addColumn(pb, "POM:POAmount", "Original Amount", [] { return money(POM.POAmount.value()); }, 90, ui::Align::Right);
    addColumn(pb, "POM:AmountReconciled", "Reconciled Amount", [] { return money(POM.AmountReconciled.value()); }, 90,
              ui::Align::Right);
    // Worked out for each row from two stored amounts, so the column names no field: 1000.00
    // ordered with 400.00 reconciled shows 600.00, and reconciling more than was ordered shows a
    // negative amount.
    addColumn(pb, "", "Remaining Amount", [] { return money(POM.POAmount.value() - POM.AmountReconciled.value()); },
              88, ui::Align::Right);
    pb.icons({"~attach.ico", "~checkoff.ico"});
    pb.onRow([](ui::Row& r) { r.cells[0].icon = POM.Attachments == 1 ? 1 : 2; });
    pb.onPage(vendor_ui::greenBar);
  }

  void Wire() override {
    onAccepted("?LOC:POSearchType", [this] { poSearchFields(); });
    // Accepting all fields together must not start a search, which could move the selection or
    // show the "not found" message during a save.
    for (const char* eq : {"?LOC:POSearchString", "?LOC:POSearchDate", "?LOC:POSearchAmount"})
      onAccepted(eq, [this] { if (!acceptingAll()) searchPOs(); });
    // Presses the value field in use instead of searching directly, so the button goes through
    // that field's own handler.
    onAccepted("?POSearchButton", [this] { press(poValueField()); });
    onAccepted("?PopCalendar:POSearchDate", [this] {
      searchPOs();
      // The calendar gives 0 when no date is chosen, and the earlier date is then kept.
      if (int d = ui::calendar(poSearchDate_)) poSearchDate_ = d;
      win["?LOC:POSearchDate"].display();
    });
    onAccepted("?ViewPO", [this] { viewPO(); });
  }

  void Open() override {
    win["?POList"].alert(ui::MouseLeft2);
    // The type starts as "PO Number", so the text field is the one shown first.
    poSearchFields();
  }

  void VendorChanged() override { orders_->browse->resetFromStart(); }

  bool Key(int key) override {
    if (key == ui::MouseLeft2 && field("?POList")) {
      press("?ViewPO");
      return true;
    }
    return false;
  }

 private:
  void viewPO() {
    // Loads the selected order into POM for the view; with no row selected, nothing opens.
    if (!orders_->browse->fetchSelected()) return;
    GlobalRequest = ChangeRecord;
    OVVIEWPO();
    GlobalRequest = GlobalResponse = 0;
  }

  std::string poValueField() const {
    if (poSearchType_ == "PO Number" || poSearchType_ == "Job ID") return "?LOC:POSearchString";
    if (poSearchType_ == "Issue Date") return "?LOC:POSearchDate";
    if (poSearchType_.empty()) return "";
    // Any type not named above searches by amount, so a new text or date type needs its own line.
    return "?LOC:POSearchAmount";
  }

  void poSearchFields() { showSearchValue(kPOSearch, poValueField()); }

  void searchPOs() {
    ui::Browse& b = *orders_->browse;
    const int n = int(b.rows().size()), from = b.selected();
    bool found = false;
    // Starts after the selected row, wraps round and tries the selected row last. With 5 rows and
    // row 3 selected, i runs 3, 4, 0, 1, 2, which is rows 4, 5, 1, 2, 3. With no row selected,
    // from is 0 and the search starts at row 1. An empty list skips the loop, so % n never divides
    // by zero.
    for (int k = 1; k <= n && !found; ++k) {
      int i = (from - 1 + k) % n;
      if (i < 0) i += n;
      if (b.source().fetch(b.rows()[std::size_t(i)].pos) &&
          matchesPOSearch(POM, poSearchType_, poSearchText_, poSearchDate_, poSearchAmount_))
        found = b.selectRow(i + 1);
    }
    if (!found)
      ui::message("No purchase orders found within selected search criteria.", "Search Unsuccessful",
                  ui::Icon::Information);
    // Puts the cursor back in the value field, so the same value can be searched again from the
    // row just found.
    if (std::string eq = poValueField(); !eq.empty()) select(eq);
  }

  std::string poSearchType_ = "PO Number", poSearchText_;
  int32_t poSearchDate_ = 0;
  rt::Decimal poSearchAmount_;
  std::unique_ptr<ChildList> orders_;
};

}  // namespace

std::unique_ptr<VendorFormPart> makePurchaseOrderPart(VendorForm& f) { return std::make_unique<PurchaseOrderPart>(f); }

}  // namespace twkap::vendor_form
