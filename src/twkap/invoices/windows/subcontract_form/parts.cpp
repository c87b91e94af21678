// The subcontract invoice form's parts: its two header groups, its tabs (but the attachment and
// note tabs the invoice forms share) and its totals.  Each lays out its controls and wires them; the
// form's own methods do what the invoice as a whole needs.
#include <QWidget>

#include "twkap/invoices/windows/subcontract_form/subcontract_form.h"

namespace twkap::subcontract_form {
namespace {

using SubcontractPart = FormPart<SubcontractForm>;

// The vendor group: the contract (job, cost code, change order) and its subcontractor.
class ContractPart : public SubcontractPart {
 public:
  using SubcontractPart::SubcontractPart;

  // The controls are bound straight to the invoice and the form's display texts, so a handler
  // changes the field and then redraws. Each row and group stays open until its own win.end, and
  // the names given here are the ones Wire and the form's methods use.
  void Build() override {
    APInvBRecord& i = form.e_.inv;
    win.group("?VendorGroup", "Vendor Information");
    win.row("", "Job ID");
    win.prompt("?RequiredJob", "*");
    win.entry("?APIB:JobID", "", text(i.JobID)).upper();
    win.button("?CALLLOOKUP:JOB", "...", "Select a job").width(16);
    win.string("?TempJobName", ui::use(form.jobName_, "@s35"));
    win.end();
    win.row("", "Cost Code");
    win.prompt("?RequiredCostCode", "*");
    win.entry("?APIB:CostCode", "", text(i.CostCode)).upper();
    win.button("?CALLLOOKUP:COST", "...", "Select a cost code").width(16);
    win.string("?TempCostCodeDesc", ui::use(form.costCodeDesc_, "@s35"));
    win.end();
    win.row("?ChangeOrderRow", "Change Order");
    win.entry("?APIB:ChangeOrder", "", text(i.ChangeOrder)).upper();
    win.button("?CALLLOOKUP:CO", "...", "Select a change order").width(16);
    win.string("?ChangeOrderDescription", ui::use(form.changeOrderDesc_, "@s30"));
    win.end();
    win.row("", "Subcontractor");
    win.prompt("?RequiredVendor", "*");
    // This field edits the text enteredVendor_, not the VendorID its name suggests. Code that
    // changes the vendor must keep the number, this text and the name in step, as costCodeTyped
    // does when it clears all three.
    win.entry("?APIB:VendorID", "", ui::use(form.enteredVendor_, "@s10"));
    win.button("?CALLLOOKUP:VENDOR", "...", "Select a vendor").width(16);
    win.dropList("?LocalVendorName", "", ui::use(form.localVendorName_, "@s50"));
    win.end();
    // the lookups are clicked: Tab goes on from the job to the cost code and on to the
    // subcontractor, so that what is typed next lands there
    for (const char* lookup : {"?CALLLOOKUP:JOB", "?CALLLOOKUP:COST", "?CALLLOOKUP:CO", "?CALLLOOKUP:VENDOR"})
      win[lookup].widget()->setFocusPolicy(Qt::ClickFocus);
    win.row();
    win.button("?VENDORINFO", "&More Info");
    win.button("?REMITTO", "Remit To Location");
    win.button("?ENVELOPE", "Envelope / Label");
    win.end();
    win.end();
  }

  // A field and its lookup button share one form method; the flag says whether the button was
  // used. The change order is the exception, with a separate method for each.
  void Wire() override {
    // the contract
    onAccepted("?APIB:JobID", [this] { form.jobTyped(false); });
    onAccepted("?CALLLOOKUP:JOB", [this] { form.jobTyped(true); });
    onAccepted("?APIB:CostCode", [this] { form.costCodeTyped(false); });
    onAccepted("?CALLLOOKUP:COST", [this] { form.costCodeTyped(true); });
    onAccepted("?APIB:ChangeOrder", [this] { form.changeOrderTyped(); });
    onAccepted("?CALLLOOKUP:CO", [this] { form.lookupChangeOrder(); });
    onAccepted("?APIB:VendorID", [this] { form.vendorTyped(false); });
    onAccepted("?CALLLOOKUP:VENDOR", [this] { form.vendorTyped(true); });
    onAccepted("?LocalVendorName", [this] { form.vendorChosen(); });
    onAccepted("?VENDORINFO", [this] {
      // The record is read into the shared APV buffer because ViewVendorInfo takes no argument. If
      // there is no such vendor, the window is not opened.
      if (readVendor(form.e_.inv.VendorID, APV)) ViewVendorInfo();
    });
    onAccepted("?REMITTO", [this] { changeRemitTo(form, form.e_.inv); });
    onAccepted("?ENVELOPE", [this] {
      // Here the vendor is passed as an argument, so a local record is enough and APV stays
      // untouched.
      if (APVendorRecord v; readVendor(form.e_.inv.VendorID, v)) printVendorEnvelope(v);
    });
  }
};

// The invoice header: number, accounts, dates, pay type, check and hold.
class HeaderPart : public SubcontractPart {
 public:
  using SubcontractPart::SubcontractPart;

  // The ends must pair up from the inside out, above all in the pay type row, where a panel and a
  // further row are nested. One end too few would put the controls that follow inside the wrong
  // box.
  void Build() override {
    APInvBRecord& i = form.e_.inv;
    win.group("?HeaderGroup", "Invoice Header Information");
    win.row();
    win.entry("?APIB:PurchaseOrderID", "PO Number", text(i.PurchaseOrderID)).upper();
    win.entry("?APIB:InvoiceNo", "Inv. Number", text(i.InvoiceNo));
    win.end();
    win.row("", "SP Account");
    win.entry("?APIB:SPAccount", "", text(i.SPAccount)).tip("Subcontracts Payable Account");
    win.button("?CALLLOOKUP:SP", "...", "Select an account").width(16);
    win.end();
    win.row();
    win.prompt("?RequiredInvoiceDate", "*");
    win.entry("?APIB:InvoiceDate", "Invoice Date", ui::use(i.InvoiceDate, "@d2b"));
    win.button("?POPCALENDAR", "...", "Select a date").width(16);
    win.entry("?APIB:DueDate", "Due Date", ui::use(i.DueDate, "@d2b"));
    win.button("?POPCALENDAR:2", "...", "Select a date").width(16);
    win.entry("?APIB:PaidDate", "Paid Date", ui::use(i.PaidDate, "@d2b"));
    win.button("?POPCALENDAR:3", "...", "Select a date").width(16);
    win.end();
    // the check number and its button beside the pay type, so that a hand-paid invoice's window
    // stays within a laptop's screen
    win.row();
    // The choice is bound to the form's payType_, while the handlers test the invoice's PrePaid;
    // payTypeChanged is called when the choice is accepted.
    payTypeChoice(win, form.payType_);
    // The panel holds the check number, its lookup and the print button, so all three can be
    // addressed under one name.
    win.panel("?CheckNoPanel");
    win.row();
    win.entry("?APIB:CheckNo", "Check No.", text(i.CheckNo));
    win.button("?CALLLOOKUP:CHECKNO", "...", "Assign the next available check number").width(16);
    win.end();
    win.button("?PRINTCHECK", "Print Check");
    win.end();
    win.end();
    win.row();
    win.entry("?APIB:CheckingAccount", "Checking Acct", text(i.CheckingAccount));
    win.button("?CALLLOOKUP:CHECKING", "...", "Select an account").width(16);
    win.string("?LOC:AccountDesc", ui::use(form.accountDesc_, "@s30"));
    win.end();
    holdAndDescription(win, i);
    win.end();
  }

  void Wire() override {
    // header
    onAccepted("?APIB:InvoiceNo", [this] { form.invoiceNumberTyped(); });
    onAccepted("?APIB:SPAccount", [this] { form.accountTyped(form.e_.inv.SPAccount, "?APIB:SPAccount", "Subcontracts Payable", false); });
    onAccepted("?CALLLOOKUP:SP", [this] { form.accountTyped(form.e_.inv.SPAccount, "?APIB:SPAccount", "Subcontracts Payable", true); });
    // The filter is asked for inside the handler, each time it runs, so it follows the pay type
    // the invoice has at that moment and not the one it had when the form was built.
    onAccepted("?APIB:CheckingAccount", [this] { form.accountTyped(form.e_.inv.CheckingAccount, "?APIB:CheckingAccount", form.checkingFilter(), false); });
    onAccepted("?CALLLOOKUP:CHECKING", [this] { form.accountTyped(form.e_.inv.CheckingAccount, "?APIB:CheckingAccount", form.checkingFilter(), true); });
    onAccepted("?APIB:InvoiceDate", [this] { form.invoiceDateChanged(); });
    // a date picked with its button is taken as it is: the invoice date's terms are not applied
    for (auto [button, date] : {std::pair{"?POPCALENDAR", &form.e_.inv.InvoiceDate}, std::pair{"?POPCALENDAR:2", &form.e_.inv.DueDate},
                                std::pair{"?POPCALENDAR:3", &form.e_.inv.PaidDate}})
      onAccepted(button, [this, date] {
        if (acceptingAll() || form.request == ui::ViewRecord) return;
        // The controls are read into their fields first, because displayAll below redraws the
        // window from those fields.
        win.updateAll();
        // The calendar works on a copy, so a cancelled pick leaves the invoice's date as it was.
        int32_t d = *date;
        if (!pickDate(d)) return;
        *date = d;
        form.Reset(true);
        win.displayAll();
      });
    onAccepted("?APIB:HoldPayment", [this] { form.showPayFields(); });
    // The three single choices and the pay type control as a whole all lead to the same method,
    // whichever of them reports the change.
    for (const char* p : {"?PayOpen", "?PayHand", "?PayCard", "?APIB:PrePaid"}) onAccepted(p, [this] { form.payTypeChanged(); });
    onAccepted("?APIB:CheckNo", [this] {
      // Only a check paid by hand, PrePaid 1, has its number tested; a card payment, PrePaid 2,
      // passes without it.
      if (!acceptingAll() && form.e_.inv.PrePaid == 1) refusePostedCheckNumber(form, form.e_.inv, "?APIB:CheckNo");
    });
    onAccepted("?CALLLOOKUP:CHECKNO", [this] { assignNextCheckNumber(form, form.e_.inv, "?APIB:CheckNo"); });
    onAccepted("?PRINTCHECK", [this] { form.printCheck(); });
  }
};

// The billing tab: the contract's figures and what this invoice bills of it.
class BillingPart : public SubcontractPart {
 public:
  using SubcontractPart::SubcontractPart;

  // The grid mixes three sources: contract figures and percentages live in form.b_, this invoice's
  // amount in its totals, and quantity and retention in the invoice itself. The contract and prior
  // billing rows are read only, while the billed to date, this invoice and retention cells can be
  // typed in and are wired below.
  void Build() override {
    APInvBRecord& i = form.e_.inv;
    auto& t = form.b_.totals;
    win.tab("?BillingTab", "&Billing Info");
    // the grid: amount, percent and quantity columns
    auto amount = [this](const char* eq, rt::Decimal& v, bool readOnly) {
      // The width set here is only a request; the real width is read back at the end of the method
      // to line up the headings.
      ui::Control& c = win.entry(eq, "", ui::use(v, "@n-15.2")).width(62);
      if (readOnly) c.readOnly();
    };
    auto percent = [this](const char* eq, rt::Decimal& v, bool readOnly) {
      ui::Control& c = win.entry(eq, "", ui::use(v, "@n-10.2")).width(40);
      if (readOnly) c.readOnly();
    };
    int blank = 0;   // the empty cells of the percent column
    // The counter gives each empty cell a name of its own, from "?NoPercent:1" to "?NoPercent:4"
    // for the four rows without a percent. It is captured by reference so that the loop at the end
    // knows how many there are.
    auto noPercent = [this, &blank] { win.prompt("?NoPercent:" + std::to_string(++blank), "").width(40); };
    win.row("", " ");
    win.prompt("?AmountHead", "Amount").width(62);
    win.prompt("?PercentHead", "Percent").width(40);
    win.prompt("?QuantityHead", "Quantity").width(62);
    win.end();
    win.row("?RowOriginalEstimate", "Original Estimate");
    amount("?OriginalBudget", form.b_.contract.originalBudget, true);
    noPercent();
    amount("?OriginalUnitBudget", form.b_.contract.originalUnitBudget, true);
    win.end();
    win.row("?RowOriginalContract", "Original Contract");
    amount("?OriginalContract", form.b_.contract.originalContract, true);
    noPercent();
    amount("?OriginalQuantity", form.b_.contract.originalQuantity, true);
    win.end();
    win.row("?RowChangeOrders", "Change Orders");
    amount("?ChangeOrders", form.b_.contract.changeOrders, true);
    noPercent();
    amount("?ChangeOrderUnits", form.b_.contract.changeOrderUnits, true);
    win.end();
    win.row("?RowCurrentContract", "Current Contract");
    amount("?CurrentBudget", form.b_.contract.currentBudget, true);
    noPercent();
    amount("?CurrentUnitBudget", form.b_.contract.currentUnitBudget, true);
    win.end();
    win.row("", "Billed To Date");
    amount("?BilledToDate", form.b_.billedToDate, false);
    percent("?BilledToDatePercent", form.b_.billedToDatePercent, false);
    amount("?BilledToDateQuantity", form.b_.billedToDateQuantity, false);
    win.end();
    win.row("", "Prior Billings");
    amount("?PriorBillingAmount", form.b_.contract.priorBillingAmount, true);
    percent("?PriorBillingPercent", form.b_.contract.priorBillingPercent, true);
    amount("?UnitsToDate", form.b_.contract.unitsToDate, true);
    win.end();
    win.row("", "This Invoice");
    amount("?ThisInvoiceAmount", t.thisInvoiceAmount, false);
    percent("?ThisInvoicePercent", form.b_.thisInvoicePercent, false);
    win.entry("?APIB:Quantity", "", ui::use(i.Quantity, "@n-15.2")).width(62);
    win.end();
    win.row("", "(less) Retention");
    win.entry("?APIB:Retention", "", ui::use(i.Retention, "@n-15.2")).width(62);
    percent("?RetentionRate", form.b_.retentionRate, false);
    win.end();
    win.row("", "Retained to-Date:");
    amount("?RetainedAmount", form.b_.retained, true);
    // The button stands in the row where the percent and quantity cells would be, so this row
    // needs no empty cell.
    win.button("?VIEWSUBCONTRACT", "View Subcontract Information");
    win.end();
    win.end();
    // A number keeps the width its picture shows, so the headings and the empty cells take the
    // width of their column's entries: each heading stands over its column.
    auto widthOf = [this](const char* eq) { return win[eq].pos().w; };
    // The widths can be read only once the entries exist, so this must stay after the rows.
    // Renaming or removing one of the three entries measured here breaks the alignment of its
    // column.
    win["?AmountHead"].width(widthOf("?OriginalBudget")).right();
    win["?PercentHead"].width(widthOf("?BilledToDatePercent")).right();
    win["?QuantityHead"].width(widthOf("?OriginalUnitBudget")).right();
    // Runs up to the last number handed out, so a further row with an empty cell is covered
    // without a change here.
    for (int n = 1; n <= blank; ++n) win["?NoPercent:" + std::to_string(n)].width(widthOf("?BilledToDatePercent"));
  }

  // One handler serves all eight cells. The table pairs each control with the BillingEntry that
  // tells billingEntered which figure was typed, so a new cell needs both a control and a line
  // here.
  void Wire() override {
    // billing
    const std::pair<const char*, BillingEntry> entries[] = {
        {"?BilledToDate", BillingEntry::BilledToDateAmount},      {"?BilledToDatePercent", BillingEntry::BilledToDatePercent},
        {"?BilledToDateQuantity", BillingEntry::BilledToDateQuantity}, {"?ThisInvoiceAmount", BillingEntry::ThisInvoiceAmount},
        {"?ThisInvoicePercent", BillingEntry::ThisInvoicePercent}, {"?APIB:Quantity", BillingEntry::ThisInvoiceQuantity},
        {"?APIB:Retention", BillingEntry::RetentionAmount},        {"?RetentionRate", BillingEntry::RetentionRate},
    };
    // The name and the entry are captured by copy because the table is gone when Wire returns; the
    // names themselves are literals and remain valid.
    for (auto [eq, entry] : entries)
      onAccepted(eq, [this, entry, eq] {
        if (acceptingAll() || viewOnly()) return;
        billingEntered(entry, form.b_, form.e_.inv);
        form.showDiscount();
        // a retention above what the invoice bills is refused here (and by OK until it is corrected)
        const APInvBRecord& i = form.e_.inv;
        // The retention is held against the approved amount with backcharge and surcharge added
        // back. With 900 approved, a backcharge of 50 and a surcharge of 20, the amount passed is
        // 970.
        const std::string why = retentionProblem(i.Retention.value(), i.ApprovedAmount.value() + i.BackCharged.value() +
                                                                      i.WCSurchargeAmount.value());
        // The check is worked out after an entry in any of the cells, but the message comes only
        // when the retention or its rate was typed. The typed figure is not taken back; the cursor
        // just returns to it.
        if (!why.empty() && (entry == BillingEntry::RetentionRate || entry == BillingEntry::RetentionAmount)) {
          ui::message(why, "Retention Too Large", ui::Icon::Exclamation);
          select(eq);
        }
      });
    onAccepted("?VIEWSUBCONTRACT", [this] { form.viewSubcontract(); });
  }
};

// The backcharge tab: the standard backcharge and the insurance surcharge.
class BackchargePart : public SubcontractPart {
 public:
  using SubcontractPart::SubcontractPart;

  // Account, job and cost code are edited in bc_, not in the invoice, and reach it through
  // setBackchargeAccount. The type and the amount are bound to the invoice directly. The three row
  // names are the ones showBackchargeFields hides and shows.
  void Build() override {
    APInvBRecord& i = form.e_.inv;
    auto& t = form.b_.totals;
    win.tab("?BackchargeTab", "B&ackcharges");
    win.group("?StandardBackcharge", "Standard Backcharge");
    // These texts are stored in the invoice and compared as they stand in showBackchargeFields, in
    // the handler below and by the keypad keys, so a changed wording must be changed in all of
    // them.
    win.dropList("?APIB:BackChargeAccountType", "Type", text(i.BackChargeAccountType)).items({"None", "Job", "G/L Account"});
    win.row("?BackChargeAccountRow", "Account");
    win.entry("?BackChargeAccount", "", ui::use(form.bc_.account, "@s12"));
    win.button("?CALLLOOKUP:BCACCOUNT", "...", "Select an account").width(16);
    win.end();
    win.row("?BackChargeJobRow", "Job");
    win.entry("?BackChargeJob", "", ui::use(form.bc_.job, "@s10")).upper();
    win.button("?CALLLOOKUP:BCJOB", "...", "Select a job").width(16);
    win.end();
    win.row("?BackChargeCostCodeRow", "Cost Code");
    win.entry("?BackChargeCostCode", "", ui::use(form.bc_.costCode, "@s14")).upper();
    win.button("?CALLLOOKUP:BCCOST", "...", "Select a cost code").width(16);
    win.end();
    win.entry("?APIB:BackCharged", "Amount", ui::use(i.BackCharged, "@n-15.2"));
    win.end();
    win.group("?InsuranceSurcharge", "Insurance Surcharge");
    // The rate belongs to the form's totals and the amount to the invoice, which is why the two
    // have different handlers below.
    win.entry("?InsBackchargeRate", "Rate", ui::use(t.insuranceRate, "@n-10.2"));
    win.entry("?APIB:WCSurchargeAmount", "Amount", ui::use(i.WCSurchargeAmount, "@n-15.2"));
    win.end();
    win.end();
  }

  void Wire() override {
    // backcharges, surcharge, discount
    onAccepted("?APIB:BackChargeAccountType", [this] {
      form.showBackchargeFields();
      // The amount field is hidden for "None", so what was typed there is zeroed; otherwise an
      // amount no longer visible would still count. It comes before recalc so that the totals are
      // worked out without it.
      if (rt::clip(form.e_.inv.BackChargeAccountType.str()) == "None") form.e_.inv.BackCharged = 0;
      setBackchargeAccount(form.e_.inv, form.bc_);
      // While the whole form is being accepted only the recalculation is skipped; the rows, the
      // zeroing and the account are still brought up to date.
      if (!acceptingAll()) form.recalc();
    });
    onAccepted("?BackChargeAccount", [this] { form.backchargeAccount(false); });
    onAccepted("?CALLLOOKUP:BCACCOUNT", [this] { form.backchargeAccount(true); });
    onAccepted("?BackChargeJob", [this] { form.backchargeJob(false); });
    onAccepted("?CALLLOOKUP:BCJOB", [this] { form.backchargeJob(true); });
    onAccepted("?BackChargeCostCode", [this] { form.backchargeCostCode(false); });
    onAccepted("?CALLLOOKUP:BCCOST", [this] { form.backchargeCostCode(true); });
    onAccepted("?APIB:BackCharged", [this] {
      if (!acceptingAll()) form.recalc();
    });
    onAccepted("?APIB:WCSurchargeAmount", [this] {
      if (acceptingAll()) return;
      // A typed surcharge amount has a function of its own, while a typed rate goes through the
      // ordinary recalculation. Using recalc here would treat the entry as if the rate had been
      // typed.
      surchargeAmountEntered(form.b_, form.e_.inv);
      form.showDiscount();
    });
    onAccepted("?InsBackchargeRate", [this] {
      if (!acceptingAll()) form.recalc();
    });
    // keypad 9 and 6 on the backcharge type choose "Job" and "G/L Account"
    for (auto [key, type] : {std::pair<int, const char*>{SubcontractForm::kKeypad9, "Job"}, {SubcontractForm::kKeypad6, "G/L Account"}})
      onKey("?APIB:BackChargeAccountType", key, [this, type] {
        // Setting the field from code does not run the accepted handler, so the control is pressed
        // afterwards. The key then takes the same path as a choice from the list, with its rows,
        // account and totals.
        form.e_.inv.BackChargeAccountType = type;
        win.displayAll();
        press("?APIB:BackChargeAccountType");
      });
  }
};

// The discount tab.
class DiscountPart : public SubcontractPart {
 public:
  using SubcontractPart::SubcontractPart;

  // Only the rate is kept in the form's totals; the other three are fields of the invoice. Rate
  // and amount are two views of one discount, and Wire gives each its own handler.
  void Build() override {
    APInvBRecord& i = form.e_.inv;
    auto& t = form.b_.totals;
    win.tab("?DiscountTab", "&Discount");
    win.entry("?APIB:NonDiscountable", "Not Discountable", ui::use(i.NonDiscountable, "@n-15.2"));
    win.entry("?DiscountRate", "Rate", ui::use(t.discountRate, "@n-10.3"));
    win.entry("?APIB:Discount", "Amount", ui::use(i.Discount, "@n-15.2"));
    win.entry("?APIB:DiscountExpires", "Expires", ui::use(i.DiscountExpires, "@d2b"));
    win.end();
  }

  void Wire() override {
    onAccepted("?DiscountRate", [this] {
      if (acceptingAll()) return;
      // The typed rate leads here and the typed amount in the next handler, so each calls the
      // function for its own direction. Both end in showDiscount, which shows or hides the
      // discount line of the totals.
      discountRateEntered(form.b_, form.e_.inv);
      form.showDiscount();
    });
    onAccepted("?APIB:Discount", [this] {
      if (acceptingAll()) return;
      discountAmountEntered(form.b_, form.e_.inv);
      form.showDiscount();
    });
  }
};

// The insurance tab: the vendor's documents, read only.
class InsurancePart : public SubcontractPart {
 public:
  using SubcontractPart::SubcontractPart;

  void Build() override {
    win.tab("?InsuranceTab", "&Insurance");
    // Created between the tab's start and its end, with the names of the three controls it works
    // with. The form owns it, so it lives on after this part has been built.
    form.insurance_ = std::make_unique<VendorInsurance>(form, VendorInsurance::Controls{"?WCompLine", "?LiabLine", "?InsuranceList"});
    win.end();
  }
};

// The totals.
class TotalsPart : public SubcontractPart {
 public:
  using SubcontractPart::SubcontractPart;

  // Nothing can be typed here, so the part has no Wire; the figures change when other handlers
  // recalculate and redraw.
  void Build() override {
    APInvBRecord& i = form.e_.inv;
    auto& t = form.b_.totals;
    win.group("?TotalsGroup", "Invoice Totals");
    win.entry("?GrossAmount", "Gross", ui::use(t.gross, "@n-15.2")).readOnly().width(62);
    // A second view of the invoice's retention, which is typed on the billing tab. The ":2" keeps
    // its name apart from that entry, whose handler is wired by name.
    win.entry("?APIB:Retention:2", "(less) Retention", ui::use(i.Retention, "@n-15.2")).readOnly().width(62);
    win.entry("?Backcharges", "(less) Backcharges", ui::use(t.backcharges, "@n-15.2")).readOnly().width(62);
    win.entry("?NetAmount", "Net Amount", ui::use(t.net, "@n-15.2")).readOnly().width(62);
    // Also a second view, of the amount on the discount tab. This is the line showDiscount hides
    // while the discount is zero, so the name must stay the same in both places.
    win.entry("?APIB:Discount:2", "Discount", ui::use(i.Discount, "@n-15.2")).readOnly().width(62);
    win.end();
  }
};

}  // namespace

// The part classes are in an unnamed namespace, so other files can create them only through these
// functions. Each call makes a new part for the given form and hands its ownership to the caller.
std::unique_ptr<FramePart> makeContractPart(SubcontractForm& f) { return std::make_unique<ContractPart>(f); }
std::unique_ptr<FramePart> makeHeaderPart(SubcontractForm& f) { return std::make_unique<HeaderPart>(f); }
std::unique_ptr<FramePart> makeBillingPart(SubcontractForm& f) { return std::make_unique<BillingPart>(f); }
std::unique_ptr<FramePart> makeBackchargePart(SubcontractForm& f) { return std::make_unique<BackchargePart>(f); }
std::unique_ptr<FramePart> makeDiscountPart(SubcontractForm& f) { return std::make_unique<DiscountPart>(f); }
std::unique_ptr<FramePart> makeInsurancePart(SubcontractForm& f) { return std::make_unique<InsurancePart>(f); }
std::unique_ptr<FramePart> makeTotalsPart(SubcontractForm& f) { return std::make_unique<TotalsPart>(f); }

}  // namespace twkap::subcontract_form
