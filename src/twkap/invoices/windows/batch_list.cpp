// "Accounts Payable Invoices": the invoice batches on the left, the unposted invoices of the
// highlighted batch on the right.
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "db/view.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/windows/exports.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/import_export/windows/invoice_import_windows.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/subcontract_form.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/proof_listing/windows/proof_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/vendors/windows/vendor_services.h"
#include "ui/browse.h"
#include "ui/browse_columns.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/view_source.h"

namespace twkap {

// One set of variables per thread, created on first use, so what one thread's windows remember
// does not reach another's.
InvoiceModuleVariables& InvoiceMOD() {
  thread_local InvoiceModuleVariables mod;
  return mod;
}

namespace invoices {

int WindowPrompts::ask(const std::string& text, const std::string& title, const std::string& buttons, int defaultButton) {
  return ui::message(text, title, ui::Icon::Question, buttons, defaultButton);
}
void WindowPrompts::tell(const std::string& text, const std::string& title) {
  ui::message(text, title, ui::Icon::Exclamation);
}
void WindowPrompts::inform(const std::string& text, const std::string& title) {
  ui::message(text, title, ui::Icon::Information);
}
void WindowPrompts::beep() { ui::beep(); }

void WindowPrompts::busy(bool on) {
  // The busy state goes to the window opened last; with no window open the call does nothing.
  const auto& open = ui::WindowManager::openWindows();
  if (!open.empty()) open.back()->win.busy(on);
}

}  // namespace invoices

namespace {

using invoices::WindowPrompts;
using vendor_ui::greenBar;
using vendor_ui::shown;

// The name under which the invoice list's column widths are saved and read back.
constexpr const char* kListFormatName = "BrowseAPBatch";

std::string money(const rt::Decimal& d, const char* pic) { return rt::Picture(pic).format(d); }

// The posting protocol as the batch posting runs it.
class ProtocolSteps : public invoices::PostingSteps, public PostingPrompts {
 public:
  // The PostingPrompts base is built before the member protocol_, so *this can be handed over here
  // as the one who asks and tells.
  ProtocolSteps() : protocol_(PostOperation::InvoiceBatches, *this) {}
  bool begin() override { return protocol_.begin(); }
  void backup() override { protocol_.backup(); }
  bool handOff() override { return protocol_.handOff(); }
  void end() override { protocol_.end(); }
  int ask(const std::string& text, const std::string& title, const std::string& buttons, int defaultButton) override {
    return ui::message(text, title, ui::Icon::Question, buttons, defaultButton);
  }
  void tell(const std::string& text, const std::string& title) override {
    ui::message(text, title, ui::Icon::Exclamation);
  }
  void beep() override { ui::beep(); }

 private:
  PostingProtocol protocol_;
};

// The window keeps two lists in step through current_, the highlighted batch. A new highlight runs
// batchChanged, which sets current_, rereads the invoices, the total and the deletable snapshot,
// and ends in invoiceChanged for the line of payment text. Most actions work on files through the
// functions in `invoices` and then call reload, which finds the batch again and runs the same
// chain. Entering or changing an invoice also takes the batch first and releases it after the form
// closes. Tags live in the global TagQue, not in this class.
class BatchList : public ModuleWindow<ui::WindowManager> {
 public:
  // The controls are laid out first because each browse is bound to a list control that must
  // already exist; columns and then the event handlers follow.
  explicit BatchList(int mode) : ModuleWindow("Accounts Payable Invoices", "BrowseAPBatch") {
    request = mode;
    win.row();
    win.group("?GROUP1", "Batch Information");
    win.list("?BROWSE:1");
    win.row();
    win.button("?INSERT:3", "Add");
    win.button("?CHANGE:3", "Change");
    win.button("?DELETE:3", "Delete");
    win.end();
    win.row();
    win.button("?DASTAG", "&Tag");
    win.button("?DASTAGALL", "Tag &All");
    win.button("?DASUNTAGALL", "&Untag All");
    win.end();
    win.button("?CHANGEDATES", "Change Dates in Tagged Batches");
    win.button("?PROOFLIST", "Proof List Tagged Batches");
    win.button("?POST", "&Post Tagged Batches");
    win.row();
    win.button("?MOVEUP", "\u2191", "Move batch up one");
    win.button("?MOVEBEGIN", "\u21C8", "Move batch to the top");
    win.button("?MOVEDOWN", "\u2193", "Move batch down one");
    win.button("?MOVEEND", "\u21CA", "Move batch to the bottom");
    win.end();
    win.end();
    win.group("?INVOICEGROUP", "Invoices Included in Highlighted Batch");
    win.string("?LOC:PayDescription", shown([this] { return payDescription_; }));
    win.list("?LIST");
    win.row("", "Batch total:");
    win.string("?DISPLAYTOTAL", shown([this] { return money(total_, "@n-21.2b"); }));
    win.end();
    win.row();
    win.button("?SENDTO", "", "Send List Contents To...").icon("sendto.ico");
    win.button("?IMPORT", "Import");
    win.button("?EXPORT", "Export");
    win.button("?INSERT", "&Add");
    win.button("?CHANGE", "&Change");
    win.button("?DELETE", "&Delete");
    win.button("?RESETINVOICELIST", "", "Reset column widths").icon("ResetList.ico");
    win.end();
    win.end();
    win.end();
    win.buttons();
    // These three are never shown: the right-click menus press them, so that a menu choice runs
    // the same handler as a button.
    win.button("?COPYSELECTED", "Copy").hide();
    win.button("?MOVESELECTED", "Move").hide();
    win.button("?PASTEITEMS", "Paste").hide();
    win.button("?TRAINING", "", "Play training video").icon("training.ico");
    win.button("?CLOSE", "Close");
    win.button("?HELP", "Help");
    win.end();

    // ---- the batch list
    bView_.order(APBatchRecord::KeySortID);
    bSrc_.order({"APB:SortID", "APB:BatchID"});
    bBrw_ = std::make_unique<ui::Browse>(*this, win["?BROWSE:1"], bSrc_);
    // the tag column: its icon and the mark "*" (the mark also shows where the icons are missing)
    bBrw_->column("", "", shown([] { return std::string(isTagged(TagQue, APB.BatchID) ? "*" : ""); }), 26);
    bBrw_->column("APB:BatchID", "Batch", shown([] { return std::to_string(APB.BatchID); }), 30, ui::Align::Right);
    bBrw_->column("", "", shown([] { return std::string(APB.Repeating == 1 ? "R" : ""); }), 8);
    bBrw_->column("APB:Description", "Description", shown([] { return APB.Description.str(); }), 110);
    bBrw_->icons({"~checkoff.ico", "~checkon.ico"});
    bBrw_->onRow([](ui::Row& row) {
      // Icon numbers count from 1 in the list given to icons(): 2 is the checked box, 1 the empty
      // one.
      row.cells[0].icon = isTagged(TagQue, APB.BatchID) ? 2 : 1;
      // batches that hold invoices stand out in bold
      if (invoices::holdsInvoices(APB.BatchID))
        for (size_t c = 1; c < row.cells.size(); ++c) row.cells[c].weight = 700;
    });
    // Batch rows accept both batches and invoices; TakeEvent tells the two apart by the drag id.
    bBrw_->dragId("Batch").dropIds({"Batch", "List"});
    bBrw_->onPage(greenBar);

    // ---- the invoice list
    iView_.join(Access_APVendor, APVendorRecord::KeyVendorID, {"APIB:VendorID"});
    // One key field is held fixed, the batch number, which the prime function below puts into the
    // buffer.
    iView_.order(APInvBRecord::KeyBatchNo).range(APInvBRecord::KeyBatchNo, 1);
    // the batch id goes into the buffer before every read from the start: the view's range is
    // always the highlighted batch
    iSrc_.prime([this] {
      APIB.clear();
      APIB.BatchNo = invoices::batchNo(current_);
    });
    iSrc_.order({"APIB:BatchNo", "APIB:InvoiceID"});
    iBrw_ = std::make_unique<ui::Browse>(*this, win["?LIST"], iSrc_);
    auto col = [&](const char* field, const char* header, std::function<std::string()> get, int width,
                   ui::Align align = ui::Align::Left) -> ui::Column& {
      return iBrw_->column(field, header, shown(std::move(get)), width, align);
    };
    col("", "", [] { return std::string(); }, 12).iconOnly = true;
    col("APIB:VendorID", "ID", [] { return APIB.VendorID ? std::to_string(APIB.VendorID) : std::string(); }, 28, ui::Align::Right);
    // Vendor 0 marks a header that was put back without its details; the name and description
    // columns then tell the user to fill it in.
    col("APV:VendorName", "Name", [] { return APIB.VendorID ? APV.VendorName.str() : std::string("**Recovered Invoice"); }, 90);
    col("APIB:InvoiceNo", "Invoice #", [] { return APIB.InvoiceNo.str(); }, 50);
    col("APIB:Description", "Description",
        [] { return APIB.VendorID ? APIB.Description.str() : std::string("Please provide invoice header information"); },
        GENERIC ? 90 : 80);   // without job cost the description takes the job's room
    col("APIB:JobID", "Job ID", [] { return APIB.JobID.str(); }, GENERIC ? ui::HiddenColumn : 40);
    col("APIB:InvoiceID", "Ref #", [] { return std::to_string(APIB.InvoiceID); }, 30, ui::Align::Right);
    col("APIB:Type", "Type", [] { return APIB.Type.str(); }, 20);
    col("APIB:InvoiceDate", "Date", [] { return rt::Picture("@d01b").format(static_cast<long long>(APIB.InvoiceDate)); }, 40);
    col("", "Status", [] { return std::string(APIB.PrePaid == 1 ? "Check*" : APIB.PrePaid == 2 ? "Card*" : "Open"); }, 30);
    // the figure alone, right-aligned: the picture's padding would push it past the column's edge
    col("APIB:ApprovedAmount", "Amount", [] { return rt::clip(rt::left(money(APIB.ApprovedAmount.value(), "@n-21.2"))); }, 55,
        ui::Align::Right);
    // Columns count from 1, the icon column included, so 2 and 3 are the vendor's ID and name.
    iBrw_->group("Vendor", 2, 3);
    iBrw_->keepColumnsInSight();   // a long description leaves Date, Status and Amount in sight
    iBrw_->icons({"~attach.ico", "~checkoff.ico"});
    iBrw_->tagging();
    iBrw_->dragId("List").dragCursor("~drop.cur");
    iBrw_->headerSort();
    // Icon 1 marks an invoice with attachments, 2 one without.
    iBrw_->onRow([](ui::Row& row) { row.cells[0].icon = APIB.Attachments == 1 ? 1 : 2; });
    iBrw_->onPage([this](std::vector<ui::Row>& rows) {
      greenBar(rows);
      win["?SENDTO"].disable(rows.empty());
    });

    // Closing a list opened to select a batch counts as cancelled; opened in another mode, it
    // counts as completed.
    cancelButton("?CLOSE", request == ui::SelectRecord ? ui::RequestCancelled : ui::RequestCompleted);
    onNewSelection("?BROWSE:1", [this] { batchChanged(); });
    onNewSelection("?LIST", [this] { invoiceChanged(); });
    onAccepted("?INSERT:3", [this] { updateBatch(ui::InsertRecord); });
    onAccepted("?CHANGE:3", [this] { updateBatch(ui::ChangeRecord); });
    onAccepted("?DELETE:3", [this] { deleteBatch(); });
    onAccepted("?DASTAG", [this] { toggleTag(); });
    onAccepted("?DASTAGALL", [this] { tagAll(); });
    onAccepted("?DASUNTAGALL", [this] { untagAll(); });
    onAccepted("?CHANGEDATES", [this] { changeDates(); });
    onAccepted("?PROOFLIST", [this] { proofList(); });
    onAccepted("?POST", [this] { post(); });
    onAccepted("?MOVEUP", [this] { moveBatch(invoices::MoveCode::Up); });
    onAccepted("?MOVEDOWN", [this] { moveBatch(invoices::MoveCode::Down); });
    onAccepted("?MOVEBEGIN", [this] { moveBatch(invoices::MoveCode::Top); });
    onAccepted("?MOVEEND", [this] { moveBatch(invoices::MoveCode::Bottom); });
    onAccepted("?INSERT", [this] { addInvoice(); });
    onAccepted("?CHANGE", [this] { changeInvoice(); });
    onAccepted("?DELETE", [this] { deleteInvoice(); });
    onAccepted("?IMPORT", [this] {
      // fetchSelected brings the highlighted batch into APB before the import opens. The lists are
      // reread in either case.
      if (current_ && bBrw_->fetchSelected()) ImportAPInv();
      reload(current_);
    });
    onAccepted("?EXPORT", [this] { exportInvoices(); });
    onAccepted("?SENDTO", [this] {
      sendListContents(*iBrw_, "Unposted AP Invoices in Batch (" + std::to_string(current_) + ") " + rt::clip(APB.Description.str()), true,
                       {"APIB:ApprovedAmount"});
    });
    // designed_ holds the widths the window opened with, taken before the user's saved ones were
    // applied.
    onAccepted("?RESETINVOICELIST", [this] { applyFormat(designed_); });
    onAccepted("?COPYSELECTED", [this] { pick("Copy"); });
    onAccepted("?MOVESELECTED", [this] { pick("Move"); });
    onAccepted("?PASTEITEMS", [this] { paste(); });
    onAccepted("?TRAINING", [this] { training(); });
    onKey("", ui::InsertKey, [this] { press("?INSERT"); });
    onKey("", ui::AltKey | 'I', [this] { press("?INSERT"); });
    onKey("?BROWSE:1", ui::MouseRight, [this] { batchMenu(); });
    onKey("?LIST", ui::MouseRight, [this] { invoiceMenu(); });
  }

  ui::Level Init() override {
    invoices::joinCompany();
    win.alert(ui::InsertKey);
    win.alert(ui::AltKey | 'I');
    furniture().TagByButton(*bBrw_, "?DASTAG", 1);
    win["?BROWSE:1"].alert(ui::MouseRight);
    win["?LIST"].alert(ui::MouseRight);
    // Opened for viewing only, the window offers no way to add, change or delete batches or
    // invoices.
    if (request == ui::ViewRecord)
      for (const char* b : {"?INSERT:3", "?CHANGE:3", "?DELETE:3", "?INSERT", "?CHANGE", "?DELETE"}) win[b].hide();
    // lines left without their invoice get a header again (the database's counts tell whether
    // there are any; the lines are read only then)
    win.busy(true);
    invoices::repairInvoiceHeaders();
    win.busy(false);
    // The remembered job is cleared, so the first invoice entered in this window does not start
    // from a job used earlier.
    InvoiceMOD().LastJobID = "";
    InvoiceMOD().LastJobName = "";
    InvoiceMOD().LastSubJobID = "";
    ReportFilter = "Invoice Entry";
    // TagQue is global and outlives the window, so it is emptied on the way in as well as in Kill.
    TagQue.free();
    // Without kept window settings no widths are saved or restored, so the reset button is taken
    // away.
    if (!PreserveWindowLocations) win["?RESETINVOICELIST"].hide();
    return ModuleWindow::Init();
  }

  ui::Level TakeEvent() override {
    if (event() == ui::Event::Dropped && field("?BROWSE:1")) {
      // The drop packs two values into the key code: the row in the low 16 bits and the modifier
      // keys above them. Row 5 with Ctrl held arrives as (CtrlKey << 16) | 5.
      const int row = keyCode() & 0xFFFF;
      if (dropped() == "Batch") dropBatch(bBrw_->dragRow(), row);
      else if (dropped() == "List") dropInvoices(row, ((keyCode() >> 16) & ui::CtrlKey) != 0);
      // The drop is finished here and does not go on to the base class.
      return ui::Level::Notify;
    }
    return ModuleWindow::TakeEvent();
  }

  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::Sized) rescaleColumns();
    if (event() == ui::Event::OpenWindow) {
      // The width at opening is the base against which rescaleColumns measures later sizes.
      listWidth_ = win["?LIST"].pos().w;
      bBrw_->resetFromStart();
      batchChanged();
      // Must come before the saved format is applied, or the reset button would restore the user's
      // widths instead of the designed ones.
      designed_ = format();
      if (PreserveWindowLocations) {
        const std::string saved = invoices::savedListFormat(kListFormatName);
        if (!saved.empty() && saved != designed_) applyFormat(saved);
      }
    }
    // a posting finished elsewhere (a void that then opened this list) leaves its answer behind:
    // the list shows the batches as they are now, with nothing tagged
    if ((event() == ui::Event::OpenWindow || event() == ui::Event::GainFocus) && PostType == PostDone) {
      // Cleared before the reload, so one finished posting refreshes the list once and not on
      // every later return to the window.
      PostType = 0;
      reload(current_);
      press("?DASUNTAGALL");
    }
    return WindowManager::TakeWindowEvent();
  }

  ui::Level Kill() override {
    // Needs the tags still in TagQue, so it comes before free().
    invoices::clearTaggedInUse(prompts_);
    // Widths are read from the live list, hence only while the window is open.
    if (PreserveWindowLocations && isOpen()) invoices::saveListFormat(kListFormatName, format());
    TagQue.free();
    ReportFilter = "";
    return ModuleWindow::Kill();
  }

 private:
  // ---- lists
  void reload(uint16_t at = 0) {
    // 0 stands for the batch highlighted now.
    if (!at) at = current_;
    bSrc_.reset();
    APBatchRecord b;
    // The batch is looked up on file first: one that has been deleted meanwhile sends the
    // highlight to the start of the list.
    if (at && invoices::loadBatch(at, b)) {
      APB.clear();
      APB.BatchID = at;
      Access_APBatch.TryFetch(APBatchRecord::KeyBatchID);
      // reposition works from the record just fetched into APB; when it finds no row for it, the
      // list starts from the top.
      if (!bBrw_->reposition()) bBrw_->resetFromStart();
    } else {
      bBrw_->resetFromStart();
    }
    batchChanged();
  }

  void batchChanged() {
    // Set before anything else, because the prime function of the invoice list, the total and the
    // snapshot all go by current_. It is 0 when no batch is highlighted.
    current_ = bBrw_->fetchSelected() ? APB.BatchID : 0;
    showBatchSecurity();
    iSrc_.reset();
    iBrw_->resetFromStart();
    // The total is read with the list, as the invoices are: what is on file now, other stations'
    // work included (the store sums the batch in one read, however many invoices it holds).
    total_ = current_ ? invoices::batchTotal(current_) : rt::Decimal();
    // the batch as shown now, with its invoices: what its Delete deletes
    if (!current_ || !invoices::readBatchShown(current_, shown_)) shown_ = invoices::BatchShown{};
    win["?DISPLAYTOTAL"].text(money(total_, "@n-21.2b"));
    invoiceChanged();
    win["?SENDTO"].disable(iBrw_->rows().empty());
  }

  void invoiceChanged() {
    payDescription_.clear();
    // fetchSelected refills APIB from the highlighted row. An open invoice, or an empty list,
    // leaves the text blank.
    if (iBrw_->fetchSelected()) {
      if (APIB.PrePaid == 1)
        payDescription_ = "* Prepaid, Check #" + rt::clip(APIB.CheckNo.str()) + ", Account " + rt::clip(APIB.CheckingAccount.str());
      else if (APIB.PrePaid == 2)
        payDescription_ = "* Prepaid, Credit Card Account (" + rt::clip(APIB.CheckingAccount.str()) + ") " +
                          accountName(APIB.CheckingAccount.str());
    }
    win["?LOC:PayDescription"].text(payDescription_);
  }


  void showBatchSecurity() {
    APBatchRecord b;
    // b is meaningful only when `have` is true, so the test below checks that first.
    const bool have = current_ && invoices::loadBatch(current_, b);
    if (have && invoices::othersSecureBatch(b)) {
      const std::string owner = rt::clip(b.UserID.str());
      win["?INVOICEGROUP"].text(b.Secure == 1 ? "Invoices in Highlighted Batch can only be modified by user " + owner
                                               : "Invoices in Highlighted Batch can only be viewed by user " + owner);
      // Level 1 leaves the invoices in sight but not changeable; level 2 hides the list as well.
      win["?LIST"].hide(b.Secure == 2);
      for (const char* c : {"?INSERT", "?CHANGE", "?DELETE", "?IMPORT", "?EXPORT", "?SENDTO", "?CHANGE:3", "?DELETE:3"})
        win[c].disable();
    } else {
      win["?INVOICEGROUP"].text("Invoices in Highlighted Batch");
      win["?LIST"].unhide();
      // Undoes what a secured batch switched off, since the same controls serve whichever batch is
      // highlighted next.
      for (const char* c : {"?INSERT", "?CHANGE", "?DELETE", "?IMPORT", "?EXPORT", "?CHANGE:3", "?DELETE:3"}) win[c].enable();
    }
  }

  // The invoice list's columns up to the date keep their share of the list's width; the status and
  // the amount keep their own widths.
  void rescaleColumns() {
    const int width = win["?LIST"].pos().w;
    // Nothing to scale before the window has opened (listWidth_ is still 0), while the list has no
    // width, or when the width is unchanged.
    if (!listWidth_ || width <= 0 || width == listWidth_) return;
    // There are eleven columns, so this is 9: the icon column through Date.
    const int scaled = int(iBrw_->columns().size()) - 2;
    // Adding half the old width before dividing rounds to the nearest unit: a column of 50 in a
    // list going from 400 to 500 becomes (25000 + 200) / 400 = 63. A column of width 0 stays as it
    // is.
    for (int c = 1; c <= scaled; ++c)
      if (int w = iBrw_->columnWidth(c)) iBrw_->setColumnWidth(c, (w * width + listWidth_ / 2) / listWidth_);
    // The next resize is measured from this width; keeping the old one would apply the same growth
    // twice.
    listWidth_ = width;
  }

  // ---- formats: the invoice list's column widths, kept per user
  std::string format() { return invoices::listFormat(*iBrw_); }
  void applyFormat(const std::string& f) { invoices::applyListFormat(*iBrw_, f); }

  // ---- batches
  void updateBatch(int req) {
    // Adding starts from a cleared buffer. Changing rereads the batch from file and gives up when
    // it is no longer there.
    if (req == ui::InsertRecord) {
      APB.clear();
    } else if (!current_ || !invoices::loadBatch(current_, APB)) {
      return;
    }
    GlobalRequest = uint8_t(req);
    UpdateAPBatch();
    // After a completed add, APB is taken to hold the new batch, which becomes the highlighted
    // one; otherwise the highlight stays.
    reload(req == ui::InsertRecord && GlobalResponse == ui::RequestCompleted ? APB.BatchID : current_);
  }

  void deleteBatch() {
    // The snapshot must belong to the highlighted batch. batchChanged empties it when it cannot be
    // read, and then nothing is deleted.
    if (!current_ || shown_.batch.BatchID != current_) return;
    bool gone = false;
    // the batch as the list shows it: its invoices as read then; what changed since is refused or kept
    const bool deleted = invoices::deleteBatch(prompts_, shown_, &gone);
    reload(deleted && gone ? uint16_t(0) : current_);
  }

  // Redraws the batch rows where they are. Tagging changes only their marks, so the invoices and
  // the total are not read again.
  void refreshBatches() {
    bSrc_.reset();
    bBrw_->reset();
  }

  void toggleTag() {
    if (!current_) return;
    invoices::toggleBatchTag(prompts_, current_);
    refreshBatches();
  }
  void tagAll() {
    invoices::tagAllBatches(prompts_, invoices::batchesInOrder());
    refreshBatches();
  }
  void untagAll() {
    invoices::untagAllBatches(prompts_);
    refreshBatches();
  }
  // The actions on tagged batches fall back to the highlighted one. False means nothing is tagged
  // even then, and the caller stops.
  bool tagHighlightedWhenNone() {
    if (TagQue.records() == 0 && current_) toggleTag();
    return TagQue.records() > 0;
  }
  void changeDates() {
    if (!tagHighlightedWhenNone()) return;
    DateChangeLimits();
    reload();
  }
  void proofList() {
    if (!tagHighlightedWhenNone()) return;
    BrowseAPProofLimits();
    reload();   // the window is reset, as after the other tagged-batch actions
  }
  void post() {
    // The steps, with the protocol inside them, live for one posting only.
    ProtocolSteps steps;
    invoices::postTaggedBatches(prompts_, steps, current_);
    reload();
  }
  void moveBatch(invoices::MoveCode code) {
    if (!current_) return;
    const uint16_t at = current_;
    // Reread only after a move that took place; the batch is then highlighted at its new position.
    if (invoices::moveBatch(prompts_, at, code)) reload(at);
    select("?BROWSE:1");
  }

  // ---- invoices
  bool takeBatchForForm() {
    // Read into a local record so that APB is overwritten only when the batch was taken. Each
    // successful call has to be followed by releaseBatch.
    APBatchRecord b;
    if (!invoices::takeBatchForEntry(prompts_, current_, &b)) return false;
    APB = b;
    return true;
  }
  // the mark this workstation made, not one another workstation holds
  void releaseBatch() { invoices::leaveBatchEntry(prompts_, current_); }
  // The form of the invoice's type, over the batch in the APB buffer (and the invoice in APIB).
  void openForm(int req = ui::InsertRecord) {
    // The type must be in InvoiceMOD before the call: T opens the trade form, R the retainage one,
    // S the subcontract one. With another type no form opens.
    const std::string t = InvoiceMOD().InvoiceType.str();
    GlobalRequest = uint8_t(req);
    if (t == "T") return UpdateAPInv();
    if (t == "R") return UpdateAPRetInvoice();
    if (t == "S") return UpdateAPSubInvoice();
  }

  void addInvoice() {
    auto& m = InvoiceMOD();
    APBatchRecord b;
    if (current_ && invoices::loadBatch(current_, b)) {
      // The batch's own settings decide what carries over from the previous invoice: without a
      // default pay type or a remembered job, the last values are dropped.
      m.RememberJob = b.RememberJobID;
      m.RepeatPayType = b.DefaultPayType;
      m.DefaultInvoiceType = b.DefaultInvoiceType;
      if (!b.DefaultPayType) m.LastPayType = 0;
      if (!b.RememberJobID) m.LastJobID = "", m.LastJobName = "";
    }
    // Each Add starts without a remembered invoice date, so dates carry over only between invoices
    // entered in one run of the form.
    m.LastInvoiceDate = 0;
    ReportFilter = "Invoice Entry";
    if (!current_) {
      ui::beep();
      ui::message("You cannot enter invoices unless a valid batch is created and highlighted.", "Missing Invoice Batch",
                  ui::Icon::Exclamation);
      return;
    }
    // Taken before any question is put to the user; from here on each path runs through
    // releaseBatch below.
    if (!takeBatchForForm()) return;
    // The generic setup has trade invoices only, so the type is not asked for.
    if (GENERIC) m.InvoiceType = "T";
    else SelectTradeSub();
    if (m.InvoiceType.str() == "T") m.ReconcilePO = invoices::askPurchaseOrder(prompts_);
    // An empty type means none was chosen: no form opens, but the batch is still released and the
    // lists reread.
    if (!m.InvoiceType.str().empty()) openForm();
    releaseBatch();
    reload();
  }

  void changeInvoice() {
    if (!iBrw_->fetchSelected()) return;
    // Copied out of the buffer first, so that a later read into APIB cannot change which form
    // opens.
    const std::string type = APIB.Type.str();
    ReportFilter = "Invoice Entry";
    if (!takeBatchForForm()) return;
    InvoiceMOD().InvoiceType = type;
    openForm(ui::ChangeRecord);
    releaseBatch();
    reload();
  }

  void deleteInvoice() {
    if (!iBrw_->fetchShown()) return;
    // The record and its stamp go along as they were listed, so the delete can compare them with
    // what is on file. The lists are reread only when it succeeded.
    if (invoices::deleteInvoice(prompts_, current_, APIB.rec(), stampOf(APIB))) reload();   // as the list showed it
  }

  void exportInvoices() {
    // Goes by the rows in the list, so an empty batch is reported without opening the export.
    if (iBrw_->rows().empty()) {
      ui::message("The selected batch is empty, no export is possible.", "Empty Batch", ui::Icon::Exclamation);
      return;
    }
    if (bBrw_->fetchSelected()) ExportAPInv();
    reload(current_);
  }

  // ---- move and copy
  std::vector<uint32_t> collectSelected() {
    // Tagged rows are read again one by one, and one that can no longer be read is left out. With
    // none left, the highlighted invoice is taken. APIB is overwritten on the way.
    std::vector<uint32_t> ids;
    for (int64_t row : iBrw_->taggedIds())
      if (Access_APInvB.Reget(db::Position{row}) == db::Level::Benign) ids.push_back(APIB.InvoiceID);
    if (ids.empty() && iBrw_->fetchSelected()) ids.push_back(APIB.InvoiceID);
    return ids;
  }
  void pick(const std::string& mode) {
    mode_ = mode;
    // The invoice ids are kept, not the rows, so the choice survives when the user highlights
    // another batch to paste into.
    selection_ = collectSelected();
    source_ = current_;
  }
  void paste() {
    // Does nothing until Copy or Move has been picked and a batch is highlighted.
    if (!mode_.empty() && current_) moveCopy(current_);
  }
  void moveCopy(uint16_t target) {
    // Pasting into the source batch itself, or with nothing selected, changes no invoice and only
    // drops the pick.
    if (target != source_ && !selection_.empty()) {
      invoices::moveCopyInvoices(prompts_, mode_ == "Copy", selection_, target);
      iBrw_->tagAll(false);
      invoices::untagAllBatches(prompts_);
      reload(target);
    }
    // Cleared in either case, so a second Paste does not repeat the copy or move.
    mode_.clear();
    selection_.clear();
    source_ = 0;
  }

  // The batch on a row of the batch list (from 1), 0 for none.
  uint16_t batchOnRow(int row) {
    // Looking up a row also moves the highlight to it and refills APB, which is why both drop
    // handlers end in a reload.
    if (row < 1 || row > int(bBrw_->rows().size()) || !bBrw_->selectRow(row) || !bBrw_->fetchSelected()) return 0;
    return APB.BatchID;
  }
  // A batch row dropped on another: it lands directly below that row.
  void dropBatch(int dragRow, int dropRow) {
    // Row 0 means the drag or the drop missed the rows.
    if (!dragRow || !dropRow || dragRow == dropRow) return;
    // Both ids are read before the move, while the row numbers still match the order on screen.
    const uint16_t moving = batchOnRow(dragRow), onto = batchOnRow(dropRow);
    // Dropping row 5 on row 2 is a DragUp, row 2 on row 5 a DragDown.
    if (moving && onto)
      invoices::moveBatch(prompts_, moving, dropRow < dragRow ? invoices::MoveCode::DragUp : invoices::MoveCode::DragDown, onto);
    // If the dragged row gave no batch, moving is 0 and reload stays with current_.
    reload(moving);
  }
  // Invoices dropped on another batch's row are moved there, or copied with Ctrl held.
  void dropInvoices(int row, bool copy) {
    const uint16_t here = current_;
    mode_ = copy ? "Copy" : "Move";
    // Collected before batchOnRow moves the highlight, while the invoice list still shows the
    // source batch.
    selection_ = collectSelected();
    source_ = here;
    const uint16_t target = batchOnRow(row);
    // A drop outside the rows or on the source batch is called off, and the highlight that
    // batchOnRow may have moved is put back.
    if (!target || target == here) {
      mode_.clear();
      selection_.clear();
      reload(here);
      return;
    }
    moveCopy(target);
  }

  // ---- menus
  void invoiceMenu() {
    // selected() counts from 1, with 0 for no row, so it is tested before it serves as an index.
    const bool marked = iBrw_->selected() > 0 && iBrw_->rows()[size_t(iBrw_->selected() - 1)].tagged;
    std::string tag = marked ? "Deselect" : "Select";
    // A leading "~" greys the entry out.
    if (iBrw_->selected() == 0) tag = "~" + tag;
    // The "-" separators are not counted in the answer: Move Selected is 5, Copy Selected 6 and
    // SendTo 7.
    switch (ui::popup(tag + "|Invert|Select All|Deselct All|-|Move Selected\tDrag+Drop|Copy Selected\tDrag+Ctrl+Drop|-|SendTo")) {
      case 1: iBrw_->toggleTag(); break;
      case 2: {   // the rows in sight change their marks; the highlight stays where it was
        const int at = iBrw_->selected();
        for (int row = 1; row <= int(iBrw_->rows().size()); ++row) {
          iBrw_->selectRow(row);
          iBrw_->toggleTag();
        }
        if (at) iBrw_->selectRow(at);
        break;
      }
      case 3: iBrw_->tagAll(true); break;
      case 4: iBrw_->tagAll(false); break;
      case 5: press("?MOVESELECTED"); break;
      case 6: press("?COPYSELECTED"); break;
      case 7: press("?SENDTO"); break;
      default: break;
    }
  }
  void batchMenu() {
    // Paste is greyed until something has been picked.
    if (ui::popup(mode_.empty() ? "~Paste" : "Paste") == 1) press("?PASTEITEMS");
  }

  void training() {
    // Stays 1, the trade video, when the question is not asked. The third button, Cancel, answers
    // 3 and ends the method below.
    int which = 1;
    if (!GENERIC)
      which = ui::message("Would you like to play the training video for |Trade Invoice entry or Subcontract Invoice entry?",
                          "Select Training Video", ui::Icon::Question, "&Trade|&Subcontract|&Cancel");
    if (which != 1 && which != 2) return;
    playTraining(which == 1 ? "APTrEnt" : "APSubEnt");
  }

  WindowPrompts prompts_;
  db::View bView_{Access_APBatch};
  // Each list is a chain of view, source and browse, where each part refers to the one before. The
  // order of declaration builds them in that order and takes them down in reverse.
  ui::ViewSource bSrc_{bView_, Access_APBatch};
  std::unique_ptr<ui::Browse> bBrw_;
  uint16_t current_ = 0;
  db::View iView_{Access_APInvB};
  ui::ViewSource iSrc_{iView_, Access_APInvB};
  std::unique_ptr<ui::Browse> iBrw_;
  rt::Decimal total_;
  invoices::BatchShown shown_;   // the highlighted batch and its invoices as the list showed them
  int listWidth_ = 0;
  // payDescription_ is the text above the invoice list, rebuilt by invoiceChanged; designed_ is
  // the column format at opening.
  std::string payDescription_, designed_;
  // "Copy" or "Move" while a pick is waiting, empty otherwise; selection_ and source_ count only
  // along with it.
  std::string mode_;
  std::vector<uint32_t> selection_;
  // The batch the picked invoices came from, so that a paste into the same batch can be
  // recognised.
  uint16_t source_ = 0;
};

}  // namespace

void BrowseAPBatch() {
  // The request is taken before the window exists because the constructor needs it; Run's result
  // goes back to the caller as the response.
  const int mode = takeRequest();
  BatchList w(mode);
  giveResponse(w.Run());
}

TWKAP_EXPORT("&Invoices", 10, "&Invoice Batches", BrowseAPBatch);

}  // namespace twkap
