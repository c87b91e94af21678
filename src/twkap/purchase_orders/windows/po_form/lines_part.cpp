// The PO form's Line Item Detail tab: the lines held in the form until OK, edited in the line form.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/search_dialog.h"
#include "rt/ini.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/import_export/purchase_orders/windows/po_import_windows.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/purchase_orders/windows/po_form/po_form.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/windows/drop_list_editor.h"
#include "twkap/stock_texts/stock_text_rules.h"
#include "twkap/stock_texts/windows/stock_texts.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/windows/exports.h"

namespace twkap::po_form {
namespace {

class LinesPart : public POFormPart {
 public:
  using POFormPart::POFormPart;

  void Build() override {
    win.tab("?LineTab", "Line Item Detail");
    win.list("?Lines");
    win.row();
    win.button("?Insert", "&Add");
    win.button("?Change", "&Change");
    win.button("?Delete", "&Delete");
    win.button("?MoveBottom", "\u21a7", "Move the line to the bottom").icon("vsmovend.ico");
    win.button("?MoveDown", "\u2193", "Move the line down").icon("vsmovedn.ico");
    win.button("?MoveUp", "\u2191", "Move the line up").icon("vsmoveup.ico");
    win.button("?MoveTop", "\u21a5", "Move the line to the top").icon("vsmovebg.ico");
    win.button("?Import", "Import");
    win.end();
    win.end();
  }

  void Lists() override {
    src_.field("SEQ", [this](const FormLine& l) { return std::to_string(1000000 + position(l.key)); }).order("SEQ").identity([](const FormLine& l) {
      return l.key;
    });
    brw_ = std::make_unique<ui::Browse>(form, win["?Lines"], src_);
    brw_->column("", "ID", shown([this] { return po::lineShown(cur_.rec).id; }), 60);
    brw_->column("", "Description", shown([this] { return po::lineShown(cur_.rec).description; }), 200);
    brw_->column("", "Quantity", shown([this] { return cur_.rec.TextFlag ? std::string() : money(cur_.rec.QtyOrdered.value(), "@n-12.4b"); }), 50, ui::Align::Right);
    brw_->column("", "Unit Price", shown([this] { return cur_.rec.TextFlag ? std::string() : money(rt::Decimal::fromDouble(cur_.rec.UnitPrice, 4), "@n-13.4b"); }), 55, ui::Align::Right);
    brw_->column("", "Total", shown([this] { return cur_.rec.TextFlag ? std::string() : money(cur_.rec.TotalAmount.value(), "@n-13.2b"); }), 55, ui::Align::Right);
    brw_->onPage(greenBar);
  }

  void Wire() override {
    // lines read from a file join the form's lines, saved with the PO on OK
    onAccepted("?Import", [this] {
      win.updateAll();
      for (const auto& l : ImportPODetails(form.h_)) form.lines_.push_back({++form.keys_, l, {}});
      totals();
      form.showLines();
    });
    onAccepted("?Insert", [this] { editLine(ui::InsertRecord); });
    onAccepted("?Change", [this] { editLine(ui::ChangeRecord); });
    onAccepted("?Delete", [this] { deleteLine(); });
    onAccepted("?MoveUp", [this] { moveLine(po::Move::Up); });
    onAccepted("?MoveDown", [this] { moveLine(po::Move::Down); });
    onAccepted("?MoveTop", [this] { moveLine(po::Move::Top); });
    onAccepted("?MoveBottom", [this] { moveLine(po::Move::Bottom); });
    onKey("?Lines", ui::MouseLeft2, [this] { press("?Change"); });
    form.deleteKey("?Lines", "?Delete");
    // Tab in the lines list changes the highlighted line, or adds one to an empty list
    win["?Lines"].alert(ui::TabKey);
    onKey("?Lines", ui::TabKey, [this] { press(lines_.empty() ? "?Insert" : "?Change"); });
  }

  const char* InsertButton() const override { return "?Insert"; }

 private:
  int position(int64_t key) const { return form.position(key); }

  FormLine* highlighted() {
    if (!brw_->fetchSelected()) return nullptr;
    for (auto& l : lines_)
      if (l.key == cur_.key) return &l;
    return nullptr;
  }

  void editLine(int req) {
    if (viewOnly_ && (req_ == ui::ViewRecord || req != ui::ChangeRecord)) return;
    FormLine* at = req == ui::InsertRecord ? nullptr : highlighted();
    if (req != ui::InsertRecord && !at) return;
    do {
      PODetailRecord rec = at ? at->rec : PODetailRecord();
      if (!at) {
        // a new line: the PO's tax code and default job, else the company's default detail type
        rec.Taxable = h_.Taxable;
        rec.QtyOrdered = rt::Decimal(1);
        const SystemsRecord& sys = form.company_;
        const std::string type = clip(sys.PODefaultDetailType.str());
        // a job line on the PO's default job; otherwise the company's default type, none when it
        // names none (OK then asks for one)
        const bool job = !clip(h_.DefaultJob.str()).empty() || type == "Job";
        rec.DetailType = job ? std::string("Job") : type;
        if (job) rec.JobID = h_.DefaultJob.str();
        APVendorRecord v;
        if (clip(rec.DetailType.str()) == "G/L Account" && invoices::readVendor(h_.VendorID, v)) rec.Account = v.DefaultAccount.str();
      }
      uint32_t newVendor = 0;
      if (!LineDialog(rec, at ? ui::ChangeRecord : ui::InsertRecord, h_.VendorID, at ? at->stored : po::Commitment(), newVendor, viewOnly_,
                      form.company_) ||
          viewOnly_)
        break;
      {   // the line's job and budget line as the line form took them: the ones the PO is saved with
        NamedRecords named;
        named.job(rec.JobID.str(), rec.CostCode.str());
        readNamed(named, form.named_);
      }
      int64_t key;
      if (at) {
        at->rec = rec;
        key = at->key;
      } else {
        lines_.push_back({++keys_, rec, po::Commitment()});
        key = keys_;
      }
      src_.reset();
      brw_->resetFromStart();
      brw_->selectRow(position(key) + 1);
      totals();
      captions();
      // a vendor chosen among the item's priority vendors becomes the PO's vendor
      if (newVendor) form.vendorAccepted(newVendor, key);
    } while (!at && po_ui::MOD().Reinsert);
  }

  // A line leaves the form at once and the stored PO at OK: the running figures follow the save.
  void deleteLine() {
    if (viewOnly_) return;
    FormLine* at = highlighted();
    if (!at) return;
    if (ui::message("Are you sure you want to delete the highlighted record?", "Confirm Delete", ui::Icon::Question, "&Yes|&No", 1) != 1) return;
    if (!rt::Decimal(at->rec.QtyInvoiced).isZero()) {
      ui::message("This line has been invoiced and cannot be deleted.", "Line Invoiced", ui::Icon::Exclamation);
      return;
    }
    const int64_t key = at->key;
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(), [key](const FormLine& l) { return l.key == key; }), lines_.end());
    src_.reset();
    brw_->resetFromStart();
    totals();
    captions();   // the last line gone: the tab's caption in normal weight
  }

  void moveLine(po::Move m) {
    FormLine* at = highlighted();
    if (!at) return;
    const int to = po::moveRow(lines_, position(at->key), m);
    src_.reset();
    brw_->resetFromStart();
    brw_->selectRow(to + 1);
  }

  POMasterRecord& h_ = form.h_;
  const int& req_ = form.req_;
  const bool& viewOnly_ = form.viewOnly_;
  std::vector<FormLine>& lines_ = form.lines_;
  int64_t& keys_ = form.keys_;
  FormLine& cur_ = form.cur_;
  ui::VectorSource<FormLine>& src_ = form.src_;
  std::unique_ptr<ui::Browse>& brw_ = form.brw_;
};

}  // namespace

std::unique_ptr<POFormPart> makeLinesPart(POForm& f) { return std::make_unique<LinesPart>(f); }

}  // namespace twkap::po_form
