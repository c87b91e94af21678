// The trade invoice form's line tab: the invoice's lines (cost distribution, amount, tax and
// shipping, total) edited through the line form and held here until OK, the list's column widths
// kept per user, and the header's tax and shipping spread again when the lines change.
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/line_procedures.h"
#include "twkap/invoices/windows/trade_invoice_form/trade_invoice_form.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/tax_mode.h"

namespace twkap::trade_invoice_form {
namespace {

class LinesPart : public TradePart {
 public:
  using TradePart::TradePart;

  void Build() override {
    win.tab("?LINEITEMTAB", "&Line Item Detail");
    win.list("?LineList");
    win.buttons();
    win.button("?SENDTO:2", "Send List Contents To...");
    win.button("?RESETLIST", "Reset column widths");
    win.button("?AddLine", "&Add");
    win.button("?ChangeLine", "&Change");
    win.button("?DeleteLine", "&Delete");
    win.end();
    win.end();
  }

  // the invoice's lines: their cost distribution, amount, tax and shipping, and total
  void Lists() override {
    src_.identity([](const LineRow& r) { return int64_t(r.at); }).numericField("at", [](const LineRow& r) { return double(r.at); });
    src_.field("APDB:AccountDisplay", [this](const LineRow& r) { return lineAt(r).AccountDisplay.str(); });
    src_.numericField("APDB:Amount", [this](const LineRow& r) { return lineAt(r).Amount.value().toDouble(); });
    src_.numericField("LOC:TaxShipping", [this](const LineRow& r) { return taxShipping(lineAt(r)).toDouble(); });
    src_.numericField("APDB:TotalAmount", [this](const LineRow& r) { return lineAt(r).TotalAmount.value().toDouble(); });
    src_.order("at");
    lines_ = std::make_unique<ui::Browse>(form, win["?LineList"], src_);
    lines_->column("APDB:AccountDisplay", "Cost Distribution", shown([this] { return line().AccountDisplay.str(); }), 160);
    lines_->column("APDB:Amount", "Amount", shown([this] { return shownNumber(line().Amount.value(), "@n-21.2"); }), 60,
                   ui::Align::Right);
    lines_->column("LOC:TaxShipping", "Tax/Shipping", shown([this] { return shownNumber(taxShipping(line()), "@n-21.2"); }), 60,
                   ui::Align::Right);
    lines_->column("APDB:TotalAmount", "Total", shown([this] { return shownNumber(line().TotalAmount.value(), "@n-21.2"); }), 60,
                   ui::Align::Right);
    lines_->onPage(vendor_ui::greenBar);
  }

  void Wire() override {
    form.hooks.refresh = [this] {
      reloadLines();
      win.displayAll();
    };
    form.hooks.openedLines = [this] { openedLines(); };
    onAccepted("?SENDTO:2", [this] {
      sendListContents(*lines_, "Line Item Detail for AP Invoice Number " + rt::clip(form.e_.inv.InvoiceNo.str()), false);
    });
    onAccepted("?RESETLIST", [this] { applyListFormat(*lines_, designedFormat_); });
    onAccepted("?AddLine", [this] { editLine(ui::InsertRecord); });
    onAccepted("?ChangeLine", [this] { editLine(ui::ChangeRecord); });
    onAccepted("?DeleteLine", [this] { deleteLine(); });
    // Insert (or Alt+I) on the Line Item Detail tab adds a line
    for (int k : {int(ui::InsertKey), ui::AltKey | 'I'})
      onKey("", k, [this] {
        if (win["?Sheet"].choice() == TradeInvoiceForm::kLinesTab && !InvoiceMOD().ReconcilePO) press("?AddLine");
      });
  }

  void Opened() override {
    // in Canada the lines show their cost distribution and amount only
    if (canadianTaxes()) lines_->setColumnWidth(1, 210).setColumnWidth(3, 0).setColumnWidth(4, 0);
    for (int k : {int(ui::InsertKey), ui::AltKey | 'I'}) win.alert(k);
  }

  void Derive() override { reloadLines(); }

  void Closing() override {
    if (PreserveWindowLocations && form.isOpen()) saveListFormat("UpdateAPInv", listFormat(*lines_));
  }

 private:
  // The list's column widths are kept per user when the suite keeps window places.
  void openedLines() {
    designedFormat_ = listFormat(*lines_);
    if (PreserveWindowLocations) {
      const std::string saved = savedListFormat("UpdateAPInv");
      if (!saved.empty() && saved != designedFormat_) applyListFormat(*lines_, saved);
    } else {
      win["?RESETLIST"].hide();
    }
  }

  static rt::Decimal taxShipping(const APDetBRecord& l) { return l.TaxAmount.value() + l.FreightAmount.value(); }

  const APDetBRecord& line() const { return lineAt(cur_); }

  const APDetBRecord& lineAt(const LineRow& r) const {
    static const APDetBRecord none;
    return r.at < form.e_.lines.size() ? form.e_.lines[r.at] : none;
  }

  void reloadLines() {
    rows_.clear();
    for (uint32_t n = 0; n < form.e_.lines.size(); ++n) rows_.push_back({n});
    src_.reset();
    lines_->reset();
    win["?SENDTO:2"].disable(form.e_.lines.empty());
    win["?LINEITEMTAB"].weight(form.e_.lines.empty() ? 400 : 700);
    win["?DISCOUNTTAB"].weight(form.e_.inv.Discount.value() == rt::Decimal() ? 400 : 700);
  }

  // A batch with "Repetitive Insert" opens the line form again after each line added, until a line
  // form is cancelled.
  void editLine(int req) {
    if (viewOnly()) return;
    if (req != ui::InsertRecord) {
      editOneLine(req);
      return;
    }
    LineFlags().ReinsertLine = form.batch_.Reinsert ? 1 : 0;
    while (editOneLine(req) && LineFlags().ReinsertLine) {
    }
    LineFlags().ReinsertLine = 0;
  }

  // edited through the line form on the APDB buffer, kept here until OK; true when it was completed
  bool editOneLine(int req) {
    int at = -1;
    if (req != ui::InsertRecord) {
      if (!lines_->fetchSelected() || cur_.at >= form.e_.lines.size()) return false;
      at = int(cur_.at);
      APDB = form.e_.lines[size_t(at)];
    } else {
      APDB.clear();
      APDB.InvoiceID = form.e_.inv.InvoiceID;
      APDB.DetailType = form.batch_.DefaultDetailType;
      APDB.JobID = form.e_.inv.JobID;
    }
    APIB = form.e_.inv;
    GlobalRequest = uint8_t(req);
    form.e_.lineSerials.resize(form.e_.lines.size());
    HeldLine hold(at < 0 ? std::string() : form.e_.lineSerials[size_t(at)]);
    UpdateAPDetail();
    if (GlobalResponse != ui::RequestCompleted) return false;
    // the line's job and budget line as the line form took them: the ones the invoice is saved with
    NamedRecords named;
    named.job(APDB.JobID.str(), APDB.CostCode.str());
    readNamed(named, form.e_.read);
    if (at < 0) {
      form.e_.lines.push_back(APDB.rec());
      form.e_.lineSerials.push_back(hold.serialNo());
    } else {
      form.e_.lines[size_t(at)] = APDB.rec();
      form.e_.lineSerials[size_t(at)] = hold.serialNo();
    }
    afterLinesChanged();
    return true;
  }

  void deleteLine() {
    if (viewOnly() || !lines_->fetchSelected() || cur_.at >= form.e_.lines.size()) return;
    if (ui::message("Are you sure you want to delete the highlighted line?", "Confirm Delete", ui::Icon::Question, "&Yes|&No") != 1)
      return;
    if (cur_.at < form.e_.lineSerials.size()) form.e_.lineSerials.erase(form.e_.lineSerials.begin() + cur_.at);
    form.e_.lines.erase(form.e_.lines.begin() + cur_.at);
    LineFlags().LineSaved = 1;   // the amount changed: the discount follows
    afterLinesChanged();
  }

  void afterLinesChanged() {
    respreadAfterLineChange(form.e_, canadianTaxes());
    form.refresh();
    form.takeLineWork();
  }

  std::string designedFormat_;
  std::vector<LineRow> rows_;
  LineRow cur_;
  ui::VectorSource<LineRow> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> lines_;
};

}  // namespace

std::unique_ptr<FramePart> makeLinesPart(TradeInvoiceForm& f) { return std::make_unique<LinesPart>(f); }

}  // namespace twkap::trade_invoice_form
