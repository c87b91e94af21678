// Retention payment entry: the retention to be paid against the contract's figures, the release
// spread over the contract's invoices (Reconcile), the discount and the invoice's totals.
#include "twkap/invoices/windows/retention_form/retention_form.h"

namespace twkap::retention_form {
namespace {

// Shows the contract's figures read-only and takes one input, the retention to be paid, kept in
// form.amount_. Accepting it checks the amount against form.retained_ and spreads it over
// form.lines_, the same lines that ReconcilePart lists and edits.
class PaymentPart : public RetentionPart {
 public:
  using RetentionPart::RetentionPart;

  void Build() override {
    win.tab("?Tab:Payment", "Retention &Payment");
    // the contract's figures: amount, percent and quantity columns
    auto figure = [this](const char* eq, rt::Decimal& v, int width) {
      // The column width also picks the picture: 62 gives "@n-15.2" for amounts and quantities, 40
      // gives "@n-10.2" for the percent.
      win.entry(eq, "", ui::use(v, width > 40 ? "@n-15.2" : "@n-10.2")).width(width).readOnly();
    };
    // The count gives each empty cell a name of its own, so that its width can be set at the end
    // of Build(). Four of the five rows have no percent, which makes "?NoPercent:1" to
    // "?NoPercent:4".
    int blank = 0;   // the empty cells of the percent column
    auto noPercent = [this, &blank] { win.prompt("?NoPercent:" + std::to_string(++blank), "").width(40); };
    win.row("", " ");
    win.prompt("?AmountHead", "Amount").width(62);
    win.prompt("?PercentHead", "Percent").width(40);
    win.prompt("?QuantityHead", "Quantity").width(62);
    win.end();
    auto& f = figures_;
    // The rows point into the member figures_, and the entries stay bound to those places. A local
    // copy of the figures here would leave the entries bound to dead storage.
    const std::tuple<const char*, const char*, const char*, rt::Decimal*, rt::Decimal*, const char*, rt::Decimal*> rows[] = {
        {"?RowOriginalEstimate", "Original Estimate", "?OriginalBudget", &f.originalBudget, nullptr, "?OriginalUnitBudget", &f.originalUnitBudget},
        {"?RowOriginalContract", "Original Contract", "?OriginalContract", &f.originalContract, nullptr, "?OriginalQuantity", &f.originalQuantity},
        {"?RowChangeOrders", "Change Orders", "?ChangeOrders", &f.changeOrders, nullptr, "?ChangeOrderUnits", &f.changeOrderUnits},
        {"?RowCurrentContract", "Current Contract", "?CurrentBudget", &f.currentBudget, nullptr, "?CurrentUnitBudget", &f.currentUnitBudget},
        {"?RowPriorBillings", "Prior Billings", "?PriorBillingAmount", &f.priorBillingAmount, &f.priorBillingPercent, "?UnitsToDate", &f.unitsToDate}};
    for (const auto& [row, caption, amountEq, amountV, percentV, quantityEq, quantityV] : rows) {
      win.row(row, caption);
      figure(amountEq, *amountV, 62);
      // A null percent pointer marks a row without that figure. The empty cell keeps the quantity
      // in the third column.
      if (percentV) figure("?PriorBillingPercent", *percentV, 40);
      else noPercent();
      figure(quantityEq, *quantityV, 62);
      win.end();
    }
    // under the amounts: what the contract's invoices hold back, and what this invoice pays of it
    win.row("", "Retained to Date");
    figure("?RetainedAmount", form.retained_, 62);
    win.button("?VIEWSUBCONTRACT", "View Subcontract Information");
    win.end();
    win.row("", "Retention to be Paid");
    win.entry("?THISINVOICEAMOUNT", "", ui::use(form.amount_, "@n-15.2")).width(62);
    win.prompt("?RequiredAmount", "*");
    win.end();
    win.end();
    // A number keeps the width its picture shows, so the headings and the empty cells take the
    // width of their column's entries: each heading stands over its column.
    auto widthOf = [this](const char* eq) { return win[eq].pos().w; };
    // The widths are read from entries already built, so this must stay below the loop over the
    // rows.
    win["?AmountHead"].width(widthOf("?OriginalBudget")).right();
    win["?PercentHead"].width(widthOf("?PriorBillingPercent")).right();
    win["?QuantityHead"].width(widthOf("?OriginalUnitBudget")).right();
    for (int n = 1; n <= blank; ++n) win["?NoPercent:" + std::to_string(n)].width(widthOf("?PriorBillingPercent"));
  }

  void Wire() override {
    onAccepted("?VIEWSUBCONTRACT", [this] { viewSubcontractInformation(invoices::ContractForm::Retention, form.inv_); });
    onAccepted("?THISINVOICEAMOUNT", [this] { amountAccepted(); });
  }

  void Describe() override {
    // The whole struct is assigned over the old one. The bound entries see the new values because
    // figures_ itself stays where it is. The caption below depends on the fresh changeOrder flag.
    figures_ = inv::contractFigures(inv::ContractForm::Retention, form.inv_);
    win["?RowChangeOrders"].text(figures_.changeOrder ? "This Change Order" : "Change Orders");
  }

 private:
  inv::ContractFigures figures_;

  void amountAccepted() {
    if (acceptingAll()) return;
    auto& f = form;
    // The amount may equal what is retained but not exceed it. With 1,000.00 retained, an entry of
    // 1,200.00 brings the message and is set back to 1,000.00.
    if (f.amount_ > f.retained_) {
      f.prompts_.beep();
      f.prompts_.tell("You cannot select more retention for reconciliation than has been actually retained.",
                      "Retention Payment Amount Too High");
      f.amount_ = f.retained_;
      win.displayAll();
      return;
    }
    // The user is asked only when there is a real choice: part of the retention, and more than one
    // invoice to spread it over. With 1,000.00 retained on two invoices, 400.00 asks for a method,
    // while 1,000.00 goes on with method 0.
    if (f.amount_ < f.retained_ && f.lines_.size() > 1) {
      // The answer is passed on unchanged as the method, so the order of the two captions is part
      // of the logic. The numbers follow spread() in ReconcilePart: 1 by percentage, 2 oldest
      // first.
      const int method = ui::message("Please select the method for apportioning this retention payment to the invoices with "
                                     "outstanding retention.",
                                     "Select Method for Apportioning Payment", ui::Icon::Information, "&Percentage|&Oldest First", 1);
      inv::spreadRelease(f.lines_, f.amount_, method);
    } else {
      inv::spreadRelease(f.lines_, f.amount_, 0);
    }
    // The line amounts have changed, so the totals and the list built from them must be worked out
    // again.
    f.refresh();
  }
};

// Lists the invoices with retention and lets the release of each be typed or apportioned. The edit
// handler and spread() both write to form.lines_ and then call form.refresh(), and Refresh() takes
// the totals and the list from those lines.
class ReconcilePart : public RetentionPart {
 public:
  using RetentionPart::RetentionPart;

  void Build() override {
    win.tab("?Tab:Released", "&Reconcile");
    win.list("?LIST");
    win.row();
    win.entry("?TotalRec", "Total Reconciled:", ui::use(totalRec_, "@n-15.2")).readOnly();
    win.entry("?TotalRetentionRemaining", "Retention Remaining", ui::use(totalRemaining_, "@n-15.2")).readOnly();
    win.end();
    win.row();
    win.button("?RECONCILE", "&Reconcile Highlighted Invoice");
    win.button("?APPORTIONPERCENT", "Apportion by Percent");
    win.button("?APPORTIONDATE", "Apportion Oldest First");
    win.end();
    win.end();
  }

  void Lists() override {
    // Rows are identified by the invoice's ID and not by its number, so two lines showing the same
    // number remain distinct.
    src_.field("RecInvNumber", [](const inv::ReleaseLine& l) { return l.invoiceNo; })
        .order("RecInvNumber")
        .identity([](const inv::ReleaseLine& l) { return int64_t(l.recInvId); });
    brw_ = std::make_unique<ui::Browse>(form, win["?LIST"], src_);
    // The setter accepts any text and writes nothing, so the columns only display cur_. Typed
    // values are handled in onEdit below.
    auto shown = [](std::function<std::string()> get) { return ui::use(std::move(get), [](const std::string&) { return true; }); };
    brw_->column("", "Invoice #", shown([this] { return cur_.invoiceNo.substr(0, 15); }), 70);
    brw_->column("", "Date", shown([this] { return rt::format(static_cast<long long>(cur_.date), "@d2b"); }), 50);
    brw_->column("", "Gross", shown([this] { return money(cur_.gross); }), 60, ui::Align::Right);
    brw_->column("", "Retention", shown([this] { return money(cur_.remaining); }), 60, ui::Align::Right);
    // This is the fifth column, which kReconciledColumn names for the Reconcile button. A column
    // added or removed before it means changing that constant too.
    brw_->column("APDB:AmtRec", "Reconciled", shown([this] { return money(cur_.amount); }), 60, ui::Align::Right).editable = true;
    brw_->column("", "", shown([] { return std::string(); }), 8);   // a blank last column takes the rest of the width
    brw_->onEdit([this](int, const std::string& typed) {
      std::string plain;
      // Grouping commas, dollar signs and blanks are dropped before parsing, so "$1,250.50" is
      // read as 1250.50. An entry with nothing left counts as 0, which clears the release.
      for (char c : typed)
        if (c != ',' && c != '$' && c != ' ') plain += c;
      const auto v = rt::Decimal::parse(plain.empty() ? "0" : plain);
      // Text that is no number is refused before any line is touched.
      if (!v) return false;
      for (auto& l : form.lines_)
        if (l.recInvId == cur_.recInvId) l.amount = v->rounded(2);
      form.refresh();
      return true;
    });
  }

  void Wire() override {
    // the release amount of the highlighted invoice, edited in its place in the list
    onAccepted("?RECONCILE", [this] {
      // The button can be pressed with no row highlighted, for instance when the list is empty.
      if (viewOnly() || !brw_->selected()) return;
      brw_->editCell(brw_->selected(), kReconciledColumn);
    });
    onAccepted("?APPORTIONPERCENT", [this] {
      if (acceptingAll()) return;
      spread(1);
    });
    onAccepted("?APPORTIONDATE", [this] {
      if (acceptingAll()) return;
      spread(2);
    });
  }

  void Refresh() override {
    // Both totals come from the lines as they now stand. The source is reset before the browse, so
    // that the browse fills from current rows.
    totalRec_ = inv::sumReleased(form.lines_);
    totalRemaining_ = inv::sumRemaining(form.lines_);
    src_.reset();
    brw_->resetFromStart();
  }

 private:
  static constexpr int kReconciledColumn = 5;
  inv::ReleaseLine cur_;
  // The browse is given this source, so brw_ is declared after it: members are destroyed in
  // reverse order, and the browse goes first.
  ui::VectorSource<inv::ReleaseLine> src_{form.lines_, cur_};
  std::unique_ptr<ui::Browse> brw_;
  rt::Decimal totalRec_, totalRemaining_;

  // 1: by each invoice's share of the retention; 2: the oldest invoices first.
  void spread(int method) {
    // Each line's amount is replaced, including those typed by hand, and the amount spread is the
    // one entered on the payment tab.
    auto& lines = form.lines_;
    if (method == 1) {
      std::vector<rt::Decimal> r;
      // The retentions are collected in the order of the lines, because shares[i] is written back
      // to lines[i]. By percent, 500.00 over retentions of 600.00 and 400.00 comes to 300.00 and
      // 200.00.
      for (const auto& l : lines) r.push_back(l.remaining);
      const auto shares = inv::apportionByPercent(r, form.amount_);
      for (size_t i = 0; i < lines.size(); ++i) lines[i].amount = shares[i];
    } else {
      std::vector<inv::DatedRetention> dated;
      // The date travels with each retention to decide who comes first. If the older invoice holds
      // 600.00 and the newer 400.00, a payment of 500.00 goes wholly to the older one.
      for (const auto& l : lines) dated.push_back({l.date, l.remaining});
      const auto shares = inv::apportionOldestFirst(dated, form.amount_);
      for (size_t i = 0; i < lines.size(); ++i) lines[i].amount = shares[i];
    }
    form.refresh();
  }
};

class DiscountPart : public RetentionPart {
 public:
  using RetentionPart::RetentionPart;

  void Build() override {
    auto& i = form.inv_;
    win.tab("?Tab:Discount", "&Discount");
    win.group("?DiscountGroup", "Discount Information");
    win.entry("?APIB:NONDISCOUNTABLE", "Not Discountable", ui::use(i.NonDiscountable, "@n-15.2"));
    // The rate is held by the form and not by the invoice record, which is why Derive() has to
    // work it out from the stored amount.
    win.entry("?DISCOUNTRATE", "Rate", ui::use(form.discountRate_, "@n7.3"));
    win.entry("?APIB:DISCOUNT", "Amount", ui::use(i.Discount, "@n-15.2"));
    win.entry("?APIB:DISCOUNTEXPIRES", "Expires", ui::use(i.DiscountExpires, "@d2b"));
    win.end();
    win.end();
  }

  void Wire() override {
    auto& i = form.inv_;
    for (const char* eq : {"?DISCOUNTRATE", "?APIB:NONDISCOUNTABLE"})
      onAccepted(eq, [this, &i] {
        if (acceptingAll()) return;
        // Rate and amount drive each other: a new rate or non-discountable part gives the amount
        // here, and a typed amount gives the rate in the handler below.
        i.Discount = inv::discountFromRate(i, form.discountRate_);
        showDiscount();
      });
    onAccepted("?APIB:DISCOUNT", [this, &i] {
      if (acceptingAll()) return;
      form.discountRate_ = rateOf(i);
      showDiscount();
    });
  }

  void Derive() override {
    form.discountRate_ = rateOf(form.inv_);
    showDiscount();
  }

  void Totals() override { showDiscount(); }

 private:
  // The discount's rate of what the invoice may be discounted on; 0 when that is nothing.
  static rt::Decimal rateOf(const APInvBRecord& i) {
    // The base is the net amount less the part not discountable. With 1,000.00 approved, 200.00
    // not discountable and a discount of 16.00, the rate is 1600 / 800 = 2.000. A base of zero
    // returns 0 and avoids the division; other rates are rounded to three decimals.
    const rt::Decimal base = i.ApprovedAmount.value() - i.NonDiscountable.value();
    return base == rt::Decimal() ? rt::Decimal() : rt::round(i.Discount.value() * rt::Decimal(100) / base, *rt::Decimal::parse("0.001"));
  }

  void showDiscount() {
    const bool any = form.inv_.Discount.value() != rt::Decimal();
    // This entry is built by TotalsPart, so that part has to be on the window before this runs.
    win["?APIB:DISCOUNT:2"].hide(!any);
    win["?Tab:Discount"].weight(any ? 700 : 400);
    win.displayAll();
  }
};

// Shows the result of the other parts and handles no events. Gross is the same form.amount_ that
// is typed on the payment tab, so the two cannot differ.
class TotalsPart : public RetentionPart {
 public:
  using RetentionPart::RetentionPart;

  void Build() override {
    auto& i = form.inv_;
    win.group("?TotalsGroup", "Invoice Totals");
    win.row();
    win.entry("?GrossAmount", "Gross", ui::use(form.amount_, "@n-15.2")).readOnly();
    win.entry("?Backcharges", "(less) Backcharges", ui::use(form.backcharges_, "@n-15.2")).readOnly();
    win.entry("?ApprovedAmount", "Net Amount", ui::use(i.ApprovedAmount, "@n-15.2")).readOnly();
    win.entry("?APIB:DISCOUNT:2", "Discount", ui::use(i.Discount, "@n-15.2")).readOnly();
    win.end();
    win.end();
  }
};

}  // namespace

// These are the way in from other source files, since the classes above are local to this one.
std::unique_ptr<RetentionPart> makePaymentPart(RetentionForm& f) { return std::make_unique<PaymentPart>(f); }
std::unique_ptr<RetentionPart> makeReconcilePart(RetentionForm& f) { return std::make_unique<ReconcilePart>(f); }
std::unique_ptr<RetentionPart> makeDiscountPart(RetentionForm& f) { return std::make_unique<DiscountPart>(f); }
std::unique_ptr<RetentionPart> makeTotalsPart(RetentionForm& f) { return std::make_unique<TotalsPart>(f); }

// Only the presence of a ledger entry counts: an account found with a blank name is still on file.
bool accountOnFile(const std::string& account) { return inv::ledgerAccountName(account).has_value(); }

}  // namespace twkap::retention_form
