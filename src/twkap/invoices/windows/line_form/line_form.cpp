// The frame of "Invoice Line Item Detail": the window and its controls, the new line's defaults,
// the layout by kind of line, the quantity, cost and amount, and OK.
#include "twkap/invoices/windows/line_form/line_form.h"

#include <QWidget>

#include "twkap/invoices/line_flags.h"
#include "twkap/invoices/serial_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/line_procedures.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/tax_mode.h"
#include "twkap/vendors/windows/vendor_windows.h"

namespace twkap {

// One set of flags for each thread, shared by the line form and the code that opens it. HoldLine
// and HeldSerialNo bring instructions in, while LineSaved and LineTaxChanged tell the outcome. The
// form sets those two but does not clear them, so that is left to whoever reads them.
LineFormFlags& LineFlags() {
  thread_local LineFormFlags flags;
  return flags;
}

namespace line_form {
namespace {
// These texts are also the values stored in DetailType and compared literally throughout the form,
// so a change of wording here has to be made in every comparison too.
const std::vector<std::string> kTypes = {"Job", "G/L Account", "Equipment", "Inventory"};
const std::vector<std::string> kGenericTypes = {"G/L Account", "Inventory", "Equipment"};
}  // namespace

// Binds the controls to the fields of line_, then wires the handlers. Code that changes line_
// afterwards must display the control again for the change to be seen.
LineForm::LineForm(int req) : ModuleWindow("Invoice Line Item Detail", "UpdateAPDetail") {
  request = req;
  auto& l = line_;
  win.dropList("?APDB:DetailType", "Detail Type", text(l.DetailType)).items(GENERIC ? kGenericTypes : kTypes);
  win.row("?Row1", "");
  win.entry("?APDB:ItemID", "Item ID", text(l.ItemID)).upper();
  win.entry("?APDB:ControlAccount", "G/L Account", text(l.ControlAccount)).upper();
  win.entry("?APDB:EquipmentID", "Equipment ID", text(l.EquipmentID)).upper();
  win.entry("?APDB:JobID", "Job", text(l.JobID)).upper();
  win.button("?LookupItem", "...");
  win.string("?Distribution1", ui::use(dist1_, "@s30"));
  win.end();
  win.row("?Row2", "");
  win.entry("?APDB:CostCode", "Cost Code", text(l.CostCode)).upper();
  win.entry("?APDB:CostCategory", "Cost Category", text(l.CostCategory)).upper();
  win.entry("?APDB:LocationID", "Location", text(l.LocationID)).upper();
  win.button("?LookupLocation", "...");
  win.string("?Distribution2", ui::use(dist2_, "@s30"));
  win.end();
  win.row("?Row3", "");
  win.entry("?APDB:ChangeOrder", "Change Order", text(l.ChangeOrder)).upper();
  win.button("?LookupChangeOrder", "...");
  win.string("?Distribution4", ui::use(dist4_, "@s30"));
  win.end();
  // The area and the meter reading share this row; layout() shows the one that suits the kind of
  // line.
  win.row("?Row4", "");
  win.entry("?APDB:BinID", "Area", text(l.BinID)).upper();
  win.entry("?APDB:Meter", "Meter Reading", ui::use(l.Meter, "@n-13.1"));
  win.button("?LookupBin", "...");
  win.string("?Distribution3", ui::use(dist3_, "@s40"));
  win.end();
  win.entry("?APDB:Quantity", "Quantity", ui::use(l.Quantity, "@n-15.4"));
  win.row("?UnitRow", "Unit Name");
  win.entry("?APDB:UnitName", "", text(l.UnitName)).upper();
  win.dropList("?LocalUnitName", "", ui::use(localUnit_, "@s8"));
  win.end();
  win.entry("?APDB:UnitCost", "Unit Cost", ui::use(l.UnitCost, "@n-21.5"));
  win.row("?SerialRow", "Serial Number");
  win.dropList("?SerialList", "", ui::use(picked_, "@s40"));
  win.entry("?SerialNumber", "", ui::use(serialNo_, "@s40")).upper();
  win.end();
  win.entry("?APDB:Amount", "Amount", ui::use(l.Amount, "@n-15.2"));
  win.row();
  win.check("?APDB:Taxable", "Subject to Sales Tax", ui::use(l.Taxable, "@n1"));
  win.check("?LOC:GST", "Subject to GST", ui::use(gst_, "@n1"));
  win.check("?LOC:PST", "Subject to PST", ui::use(pst_, "@n1"));
  win.check("?APDB:ApplyShipping", "Subject to Shipping", ui::use(l.ApplyShipping, "@n1"));
  win.end();
  win.entry("?APDB:TaxAmount", "Tax ", ui::use(l.TaxAmount, "@n-15.2")).readOnly();
  win.entry("?APDB:FreightAmount", "Shipping ", ui::use(l.FreightAmount, "@n-15.2")).readOnly();
  win.entry("?APDB:TotalAmount", "Total Amount", ui::use(l.TotalAmount, "@n-15.2")).readOnly();
  win.entry("?APDB:Description", "Description", text(l.Description));
  // the lookups are clicked (or opened with F2): Tab goes on from the job to the cost code, so that
  // a cost code typed after Tab lands in its entry
  for (const char* lookup : {"?LookupItem", "?LookupLocation", "?LookupChangeOrder", "?LookupBin"})
    win[lookup].widget()->setFocusPolicy(Qt::ClickFocus);
  win.buttons();
  win.button("?OK", "&OK");
  win.button("?Cancel", "&Cancel");
  win.button("?Help", "&Help");
  win.end();
  cancelButton("?Cancel");
  onAccepted("?Cancel", [] { LineFlags().ReinsertLine = 0; });
  onAccepted("?OK", [this] { ok(); });
  onAccepted("?APDB:DetailType", [this] {
    // the fields of the type left behind go with it; the account typed for a G/L line too
    if (!acceptingAll()) {
      // typeShown_ is still the type last laid out, which is how a real change is told from
      // choosing the same type again. layout() overwrites it, so this test has to come first.
      if (typeShown_ == "G/L Account" && line_.DetailType.str() != typeShown_) line_.ControlAccount = "";
      inv::keepDetailTypeFields(line_);
      describeAll();
    }
    // the kind is chosen in its list, which keeps the focus while the fields of the old kind are
    // hidden (a hidden field's focus passed on would reach the field after the new kind's first)
    win["?APDB:DetailType"].widget()->setFocus();
    layout();
    if (!acceptingAll()) select(firstField());
  });
  onAccepted("?APDB:Quantity", [this] { quantityAccepted(); });
  onAccepted("?APDB:UnitCost", [this] {
    if (acceptingAll()) return;
    money(false);
  });
  // Unlike the quantity and unit cost handlers, this one also recalculates during acceptAll(), so
  // on OK the figures are settled from the amount.
  onAccepted("?APDB:Amount", [this] { money(true); });
  wireDistribution();
  wireInventory();
  wireSerial();
}

// Loads the line, then the values derived from it, and only then opens and lays out the window.
// The steps up to Open() must not rely on a visible window.
ui::Level LineForm::Init() {
  enterKeys();
  useChangeOrders_ = readCompanySettings().UseChangeOrders != 0;
  LineFlags().SelectTaxAfterLine = 1;
  if (request == ui::InsertRecord) {
    prime();
  } else {
    // An existing line is edited as a copy of the global record, so cancelling leaves APDB as it
    // was; ok() copies the line back.
    line_ = APDB.rec();
  }
  keepNamed();   // the job and budget line the line opens with, as the form shows them
  // Kept for ok(), which compares them with the final values to tell whether the invoice's tax is
  // affected.
  taxableAtOpen_ = line_.Taxable;
  totalAtOpen_ = line_.TotalAmount;
  bool g = false, p = false;
  inv::canadianTaxBoxes(line_.Taxable, g, p);
  gst_ = g, pst_ = p;
  serialNo_ = inv::serialNumberOf(line_.SerialID);
  // A held line with a new serial number has no SerialID yet, so its number is taken back from the
  // flags where ok() left it.
  if (LineFlags().HoldLine && !line_.SerialID && request != ui::InsertRecord) serialNo_ = rt::clip(LineFlags().HeldSerialNo.str());
  // a delete keeps the window's own title
  if (request != ui::DeleteRecord)
    win.title(request == ui::InsertRecord ? "Adding Invoice Detail" : request == ui::ChangeRecord ? "Changing Invoice Detail" : "View Record");
  // Viewing disables everything except Cancel and Help, so OK is not available either.
  if (request == ui::ViewRecord)
    for (const auto& c : win.controls())
      if (c->equate() != "?Cancel" && c->equate() != "?Help") c->disable();
  const ui::Level l = ModuleWindow::Init();
  // Any other level ends the start before the window opens and is passed on to the caller.
  if (l != ui::Level::Benign) return l;
  Open();
  win.alert(ui::F10Key);
  layout();
  if (line_.DetailType.str() == "Inventory" && !line_.ItemID.str().empty()) fillUnits();
  // Follows layout() because it settles meterShown_ from the line's cost record and then shows or
  // hides the meter row itself.
  describeAll();
  win.displayAll();
  select(firstField());
  return l;
}

// A new line: charged to the invoice's job when it has one, else to the vendor's default account,
// else to the batch's kind of line; taxable; the invoice's description when the company copies it.
void LineForm::prime() {
  // Starts from an empty record and takes over only the invoice's id from APDB, so nothing of the
  // line last handled leaks into the new one.
  line_ = APDetBRecord();
  line_.InvoiceID = APDB.InvoiceID;
  line_.Quantity = rt::Decimal(1);
  line_.Taxable = 1;
  APVendorRecord v;
  if (!rt::clip(APIB.JobID.str()).empty() && !GENERIC) {
    line_.DetailType = "Job";
    line_.JobID = APIB.JobID;
  } else if (inv::readVendor(APIB.VendorID, v) && !rt::clip(v.DefaultAccount.str()).empty()) {
    line_.DetailType = "G/L Account";
    line_.ControlAccount = v.DefaultAccount;
  } else {
    line_.DetailType = APB.DefaultDetailType.str().empty() ? "Job" : APB.DefaultDetailType.str();
  }
  // Overrides the choice above for GENERIC: a batch default of "Inventory" still opens as a G/L
  // line. An account taken from the vendor is kept.
  if (GENERIC) line_.DetailType = "G/L Account";
  if (readCompanySettings().CopyInvoiceDescription == 1) line_.Description = APIB.Description;
}
// Names the entry that identifies the line for its type. An unknown or blank type falls back to
// the job.
std::string LineForm::firstField() const {
  const std::string t = line_.DetailType.str();
  return t == "Inventory" ? "?APDB:ItemID" : t == "G/L Account" ? "?APDB:ControlAccount" : t == "Equipment" ? "?APDB:EquipmentID" : "?APDB:JobID";
}

// Shows the entries of the current type and hides the others. It changes no values; the fields of
// a type left behind are cleared by keepDetailTypeFields() before this is called.
void LineForm::layout() {
  const std::string t = line_.DetailType.str();
  typeShown_ = t;
  const bool job = t == "Job", gl = t == "G/L Account", eq = t == "Equipment", in = t == "Inventory";
  win["?APDB:ItemID"].hide(!in);
  win["?APDB:ControlAccount"].hide(!gl);
  win["?APDB:EquipmentID"].hide(!eq);
  win["?APDB:JobID"].hide(!job);
  win["?LookupItem"].hide(false);
  win["?APDB:CostCode"].hide(!job);
  win["?APDB:CostCategory"].hide(!eq);
  win["?APDB:LocationID"].hide(!in);
  win["?LookupLocation"].hide(gl);
  win["?Row2"].hide(gl);
  // Change orders need both a job line and the company's setting, which Init() reads before the
  // first layout.
  win["?Row3"].hide(!job || !useChangeOrders_);
  win["?APDB:BinID"].hide(!in);
  win["?LookupBin"].hide(!in);
  win["?APDB:Meter"].hide(!eq || !meterShown_);
  // The row shows for an inventory line's area, or for equipment whose cost record asks for a
  // meter reading.
  win["?Row4"].hide(!in && !(eq && meterShown_));
  // Inventory lines pick the unit from the item's list, other lines type it, so exactly one of
  // these two controls is visible.
  win["?LocalUnitName"].hide(!in);
  win["?APDB:UnitName"].hide(in);
  const bool canada = canadianTaxes();
  win["?APDB:Taxable"].hide(canada);
  win["?LOC:GST"].hide(!canada);
  win["?LOC:PST"].hide(!canada);
  serialLayout();
}

void LineForm::quantityAccepted() {
  // The rule for serialized items is also checked during acceptAll(), before the early return, so
  // OK cannot pass over it.
  if (serialized()) {
    rt::Decimal q = line_.Quantity;
    if (!inv::serialQuantityAccepted(prompts_, q)) {
      line_.Quantity = q;
      win["?APDB:Quantity"].display();
      select("?APDB:Quantity");
      return;
    }
    serialLayout();
  }
  if (acceptingAll()) return;
  money(false);
  // An inventory quantity of 3 sends the focus to the unit cost; a quantity of 1 leaves the usual
  // order of entry.
  if (line_.DetailType.str() == "Inventory" && rt::Decimal(line_.Quantity) != rt::Decimal(1)) select("?APDB:UnitCost");
}
// Passes quantity, unit cost and amount through one of two rules, depending on which was entered,
// and writes all three back because the rule may adjust them. The total follows from the new
// amount.
void LineForm::money(bool amountTyped) {
  inv::LineMoney m{line_.Quantity, rt::Decimal(line_.UnitCost), line_.Amount};
  if (amountTyped) inv::amountAccepted(m);
  else inv::quantityOrCostAccepted(m);
  line_.Quantity = m.quantity;
  line_.UnitCost = m.unitCost;
  line_.Amount = m.amount;
  total();
}
void LineForm::total() {
  // The sum of amount, tax and shipping: 100.00 + 8.25 + 12.00 gives 120.25.
  line_.TotalAmount = rt::Decimal(line_.Amount) + rt::Decimal(line_.TaxAmount) + rt::Decimal(line_.FreightAmount);
  win.displayAll();
}

// Closes the form as completed only after the delete, hold or save has gone through; a refusal at
// any step returns with the form still open and the entries kept.
void LineForm::ok() {
  LineFlags().SelectTaxAfterLine = 1;
  if (request == ui::ViewRecord) {
    close(ui::RequestCancelled);
    return;
  }
  if (request == ui::DeleteRecord) {
    if (prompts_.ask("Are you sure you want to delete this line item?", "Confirm Delete", "&Yes|&No", 2) != 1) return;
    if (LineFlags().HoldLine) {   // the invoice form drops the line itself
      LineFlags().LineSaved = 1;
      LineFlags().LineTaxChanged = 1;
      close(ui::RequestCompleted);
      return;
    }
    // A refused delete leaves before the flags are set, so the caller does not take the line as
    // changed.
    if (!inv::deleteLine(prompts_, line_.DetailID)) return;
    LineFlags().LineSaved = 1;
    LineFlags().LineTaxChanged = 1;
    close(ui::RequestCompleted);
    return;
  }
  // Runs the entries' handlers first, so that the check below sees what was typed last, even in an
  // entry not yet left.
  if (!acceptAll()) return;
  inv::LineContext ctx;
  ctx.warnOverBudget = APB.WarnOverBudget != 0;
  ctx.canada = canadianTaxes();
  ctx.gst = gst_ != 0;
  ctx.pst = pst_ != 0;
  ctx.serialNo = serialNo_;
  // Gives the first field that fails. The entries are shown again before the focus goes there, so
  // that they match line_ as the check left it.
  const inv::LineField f = inv::checkLineForSave(prompts_, line_, ctx);
  if (f != inv::LineField::None) {
    win.displayAll();
    select(fieldOf(f));
    return;
  }
  auto& flags = LineFlags();
  if (flags.HoldLine) {
    // handed back unwritten: a serial number already on file is linked, a new one waits for the invoice's save
    flags.HeldSerialNo = "";
    if (line_.DetailType.str() == "Inventory" && inv::itemSerialized(line_.ItemID.str())) {
      line_.SerialID = inv::findSerial(serialNo_);
      flags.HeldSerialNo = rt::clip(serialNo_);
    }
  } else if (!inv::saveLine(prompts_, line_, request == ui::InsertRecord, serialNo_, &named_)) {
    return;
  }
  flags.LineSaved = 1;
  // Raised when the tax setting or the total differs from the opening: a total going from 100.00
  // to 120.00 sets it, a new description alone does not.
  if (line_.Taxable != taxableAtOpen_ || rt::Decimal(line_.TotalAmount) != totalAtOpen_) flags.LineTaxChanged = 1;
  APDB = line_;
  // APDB hands the line to the caller, while last() keeps it for recall() in the next form.
  last() = line_;
  furniture().RememberSaved();   // the history key's copy of every entry
  DecimalVariable = line_.TotalAmount;
  close(ui::RequestCompleted);
}
// Maps a failed check to the entry that gets the focus; a field without a case goes to the detail
// type.
std::string LineForm::fieldOf(inv::LineField f) {
  switch (f) {
    case inv::LineField::Account: return "?APDB:ControlAccount";
    case inv::LineField::Equipment: return "?APDB:EquipmentID";
    case inv::LineField::CostCategory: return "?APDB:CostCategory";
    case inv::LineField::Item: return "?APDB:ItemID";
    case inv::LineField::Location: return "?APDB:LocationID";
    case inv::LineField::Area: return "?APDB:BinID";
    case inv::LineField::Quantity: return "?APDB:Quantity";
    case inv::LineField::Job: return "?APDB:JobID";
    case inv::LineField::CostCode: return "?APDB:CostCode";
    case inv::LineField::Amount: return "?APDB:Amount";
    case inv::LineField::Serial: return "?SerialNumber";
    default: return "?APDB:DetailType";
  }
}
// Outlives the form, one copy for each thread, and is replaced on each save. recall() tests its
// InvoiceID, so before a first save the history key does nothing there.
APDetBRecord& LineForm::last() {
  thread_local APDetBRecord saved;
  return saved;
}

}  // namespace line_form

void UpdateAPDetail() {
  // The request is taken before the form runs and the response given after it, because the lists
  // opened from the form use GlobalRequest and GlobalResponse themselves.
  const int req = takeRequest();
  line_form::LineForm f(req);
  giveResponse(f.Run());
}

}  // namespace twkap
