// The vendor list (also the suite's vendor lookup), the vendor pick list and the vendor search.
#include <memory>

#include "rt/ini.h"
#include "rt/text.h"
#include "twkap/exports.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {

// Shows the vendor file in three windows: the full list with its maintenance buttons, a two-column
// pick list and a text search. Each entry function takes the pending request, runs its window and
// leaves the outcome in the response globals; in select mode the two lists also re-read the chosen
// vendor, the full list into APV and the pick list into APVA. The windows hold the rows in memory,
// and a browse draws them through one current record that the column getters read, so a change to
// the file shows only after the rows are read again. The full list and the search exchange the
// search flags and the found number through this per-thread object, which must be filled before
// the search opens.
VendorModuleVariables& VendorMOD() {
  thread_local VendorModuleVariables mod;
  return mod;
}

// The request can arrive in the suite's own global or in the window layer's; the suite's wins when
// it is not 0. Both are cleared so that a window opened later does not inherit this request, and
// both responses are cleared so that an old answer cannot be taken for the new one. Call it once,
// before the window is built, since a second call would give 0.
int takeRequest() {
  int r = GlobalRequest ? GlobalRequest : ui::GlobalRequest;
  GlobalRequest = 0;
  ui::GlobalRequest = 0;
  GlobalResponse = 0;
  ui::GlobalResponse = 0;
  return r;
}

// Writes both globals, the counterpart of takeRequest, so a caller may test either one. The
// suite's copy is narrowed to eight bits, so a response has to fit in 0 to 255.
void giveResponse(int response) {
  GlobalResponse = uint8_t(response);
  ui::GlobalResponse = response;
}

void notAvailableYet(const std::string& what) {
  ui::message(what + " is not available yet.", "Not Available", ui::Icon::Information);
}

namespace {

// Wraps a getter for a display-only column: the setter accepts a text and drops it, so nothing is
// written back through the column.
ui::Use shown(std::function<std::string()> get) {
  return ui::use(std::move(get), [](const std::string&) { return true; });
}

std::string iniFile() { return rt::iniPath("Tarnwick.ini", IniPath.str()).string(); }

// Active vendors in the list's own colours, inactive ones green (bright green when selected).
void vendorRowColors(ui::Row& row, bool active) {
  // Only the text colours are set here; the backgrounds stay NoColor, which leaves them to
  // greenBar.
  if (!active) row.colors(kInactiveColor, ui::NoColor, kInactiveSelectedColor, ui::NoColor);
}

// Stripes by position among the rows passed in, not by vendor: rows 0, 2 and 4 get the bar colour,
// rows 1 and 3 none. It overwrites the background of every cell, so a background set for a single
// row would not survive it.
void greenBar(std::vector<ui::Row>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (auto& c : rows[i].cells) c.bg = i % 2 == 0 ? GLO.ListBoxGreenBar : ui::NoColor;
}

// Reads through a buffer of its own, so APV and APVA keep what the caller put there. Active and
// inactive vendors both come back; the full list filters them later.
std::vector<APVendorRecord> readVendors() {
  db::Buffer<APVendorRecord> b("APVendor");
  db::Access<APVendorRecord> a(b);
  std::vector<APVendorRecord> out;
  a.Set(APVendorRecord::KeyVendorName);
  while (a.TryNext() == db::Level::Benign) out.push_back(b.rec());
  return out;
}

// Loads a vendor into a record buffer with the row it came from.
bool loadVendor(db::Buffer<APVendorRecord>& buffer, uint32_t id) {
  db::Access<APVendorRecord> a(buffer);
  // Clear first, then set the key: the other way round the number would be wiped before the fetch.
  buffer.clear();
  buffer.VendorID = id;
  return a.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign;
}

// Shared by the full list and the pick list. The name sorts without regard to letter case, and the
// number separates vendors of the same name. The identity is the vendor number, which lets
// reposition find a vendor again after the rows are re-read.
void vendorSource(ui::VectorSource<APVendorRecord>& s) {
  s.field("APV:VendorName", [](const APVendorRecord& r) { return r.VendorName.str(); })
      .numericField("APV:VendorID", [](const APVendorRecord& r) { return double(r.VendorID); })
      .field("APV:Address", [](const APVendorRecord& r) { return r.Address.str(); })
      .field("APV:ExternalID", [](const APVendorRecord& r) { return r.ExternalID.str(); })
      .numericField("APV:CurrentBalance", [](const APVendorRecord& r) { return r.CurrentBalance.value().toDouble(); })
      .field("APV:Phone", [](const APVendorRecord& r) { return r.Phone.str(); })
      .field("APV:Contact", [](const APVendorRecord& r) { return r.Contact.str(); })
      .field("APV:Email", [](const APVendorRecord& r) { return r.Email.str(); })
      .order("+UPPER(APV:VendorName),APV:VendorID")
      .identity([](const APVendorRecord& r) { return int64_t(r.VendorID); });
}

// ---- the vendor list ---------------------------------------------------------------------------

class VendorList : public ui::WindowManager {
 public:
  explicit VendorList(int mode) : WindowManager("Accounts Payable Vendors", "BrowseAPVendor") {
    request = mode;
    win.row();
    win.entry("?VendorLocator", "", ui::use(locator_, "@s20"));
    win.button("?Search", "", "Search the Vendor File").icon("~search.ico");
    win.end();
    win.list("?Browse:1");
    win.row();
    win.button("?SendTo", "Send List Contents To...");
    win.button("?PrintEnvelope", "Print Envelope/Label");
    win.button("?SendEmail", "Send an Email Message to Highlighted Vendor");
    win.check("?ShowActive", "Show Active Vendors", ui::use(showActive_, "@n1"));
    win.check("?ShowInactive", "Show Inactive Vendors", ui::use(showInactive_, "@n1"));
    win.end();
    win.progress("?PercentComplete").hide();
    win.buttons();
    win.button("?Select", "&Select", "Select Highlighted Vendor");
    win.button("?Insert:2", "&Add", "Add a New Vendor");
    win.button("?Change:2", "&Change", "Make Changes to Highlighted Vendor");
    win.button("?Delete:2", "&Delete", "Delete Highlighted Vendor");
    win.button("?Deactivate", "Deactivate Vendors");
    win.button("?Recalc", "Recalculate Balances");
    win.button("?Close", "Close");
    win.button("?Help", "Help");
    win.end();

    vendorSource(src_);
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    auto col = [&](const char* field, const char* header, std::function<std::string()> get, int width,
                   ui::Align align = ui::Align::Left) -> ui::Column& { return brw_->column(field, header, shown(std::move(get)), width, align); };
    // An icon column without text. It has to stay the first column, because the row handler puts
    // the attachment icon into cell 0.
    col("", "", [] { return std::string(); }, 10).iconOnly = true;
    col("APV:VendorID", "ID", [this] { return std::to_string(cur_.VendorID); }, 31, ui::Align::Right);
    col("APV:VendorName", "Vendor Name", [this] { return cur_.VendorName.str(); }, 128);
    col("", "", [this] { return cur_.Type.str(); }, 10);
    col("APV:Address", "Address", [this] { return cur_.Address.str(); }, 92);
    col("APV:ExternalID", "External ID", [this] { return cur_.ExternalID.str(); }, 38);
    col("APV:CurrentBalance", "Balance",
        [this] { return ui::formatPicture(cur_.CurrentBalance.value().toString(), "@n-21.2b"); }, 53, ui::Align::Right);
    col("APV:Phone", "Phone", [this] { return rt::cutChars(cur_.Phone.str(), 14); }, 55);
    col("APV:Contact", "Contact", [this] { return cur_.Contact.str(); }, 60);
    col("APV:Email", "Email", [this] { return cur_.Email.str(); }, 240);
    brw_->icons({"~attach.ico", "~checkoff.ico"});
    brw_->locator(&win["?VendorLocator"]);
    brw_->selectButton(win["?Select"]);
    brw_->headerSort();
    // Each kind depends on its own check box, so with both boxes off the list is empty. The
    // resetOn calls below rebuild the list when a box changes.
    brw_->filter([this] { return (showActive_ && cur_.Active) || (showInactive_ && !cur_.Active); });
    brw_->resetOn(win["?ShowActive"]).resetOn(win["?ShowInactive"]);
    brw_->onRow([this](ui::Row& row) {
      vendorRowColors(row, cur_.Active != 0);
      // Icon numbers count from 1 in the list given to icons: 1 is the attachment icon, for an
      // Attachments value of exactly 1, and 2 is the other one.
      if (!row.cells.empty()) row.cells[0].icon = cur_.Attachments == 1 ? 1 : 2;
    });
    brw_->onPage(greenBar);

    // In select mode Close must answer cancelled, otherwise BrowseAPVendor would load a vendor the
    // user did not choose. In the other modes closing is the normal end.
    cancelButton("?Close", request == ui::SelectRecord ? ui::RequestCancelled : ui::RequestCompleted);
    onAccepted("?Search", [this] { search(); });
    onAccepted("?Insert:2", [this] { update(ui::InsertRecord); });
    onAccepted("?Change:2", [this] { update(ui::ChangeRecord); });
    onAccepted("?Delete:2", [this] { remove(); });
    onAccepted("?Deactivate", [this] { deactivate(); });
    onAccepted("?Recalc", [this] { recalc(); });
    onAccepted("?SendTo", [] { notAvailableYet("Sending the list's contents"); });
    onAccepted("?PrintEnvelope", [] { notAvailableYet("Printing envelopes and labels"); });
    onAccepted("?SendEmail", [this] { email(); });
    // The keys press the buttons instead of calling the handlers, so key and click take the same
    // path. Init has to alert both keys.
    onKey("", ui::F2Key, [this] { press("?Search"); });
    onKey("", ui::InsertKey, [this] { press("?Insert:2"); });
  }

  ui::Level Init() override {
    std::string flags = rt::getIni(iniFile(), "Kelvro Tarnwick", "APVendors");
    // The setting is one character per box, active first: "10" shows active vendors only. A blank
    // setting keeps both boxes on, while a single "1" turns the inactive box off because its
    // character is absent.
    if (!rt::clip(flags).empty()) {
      showActive_ = flags.size() > 0 && flags[0] == '1';
      showInactive_ = flags.size() > 1 && flags[1] == '1';
    }
    // Remembered so that Kill can tell whether the user changed a box while the window was open.
    openedActive_ = showActive_;
    openedInactive_ = showInactive_;
    rights_ = readUserRights(UserID.str());
    if (GlobalReportLimit == 1492) GlobalReportLimit = 0;
    win.alert(ui::F2Key);
    win.alert(ui::InsertKey);
    if (request == ui::ViewRecord)
      for (const char* b : {"?Insert:2", "?Change:2", "?Delete:2", "?Deactivate", "?Recalc"}) win[b].disable();
    // Opens at the vendor the caller left in APV, or at the top when that number is 0 or is not
    // found.
    reload(APV.VendorID);
    return WindowManager::Init();
  }

  ui::Level Kill() override {
    rt::putIni(iniFile(), "Kelvro Tarnwick", "APVendors",
               std::string(1, showActive_ ? '1' : '0') + (showInactive_ ? '1' : '0'));
    if (ReportFilter == "Invoice Entry" && (showActive_ != openedActive_ || showInactive_ != openedInactive_))
      loadVendorColors(showActive_, showInactive_);
    // Must stay after the "Invoice Entry" test above, which still reads it.
    ReportFilter = "";
    return WindowManager::Kill();
  }

  // Gives a number rather than the record; the caller re-reads the vendor, so it gets the stored
  // values and not this list's copy.
  uint32_t chosen() const { return cur_.VendorID; }

 private:
  // The source is reset after the rows are replaced and before the wanted number goes into the
  // current record, which is where reposition looks for it. The argument is passed by value, so
  // callers may pass cur_.VendorID itself. A number of 0 or one that cannot be found shows the
  // list from its start.
  void reload(uint32_t at) {
    rows_ = readVendors();
    src_.reset();
    cur_.VendorID = at;
    if (!at || !brw_->reposition()) brw_->resetFromStart();
    win["?SendTo"].disable(brw_->rows().empty());
  }

  // Copies the row out because cur_ is shared with the drawing code and changes with the next
  // reload. When nothing is highlighted it answers false and leaves `out` alone.
  bool highlighted(APVendorRecord& out) {
    if (!brw_->fetchSelected()) return false;
    out = cur_;
    return true;
  }

  // A view request is refused silently; otherwise a missing right is told to the user. The rights
  // are those read in Init, so a change to the user's record takes effect here only when the
  // window is opened again.
  bool allowed() { return request != ui::ViewRecord && requireVendorChangeRight(rights_); }

  void search() {
    // Zeroed first so that a cancelled search leaves 0 and the list stays where it is. The two
    // flags limit the search to the kinds of vendor this list is showing.
    VendorMOD().SearchVendorID = 0;
    VendorMOD().SearchShowActive = showActive_;
    VendorMOD().SearchShowInactive = showInactive_;
    SearchAPVendor();
    if (uint32_t id = VendorMOD().SearchVendorID) reload(id);
  }

  // The form works on APV: cleared for a new vendor, read afresh from the file for a change, since
  // the list's row may be out of date. A vendor that can no longer be read ends the action before
  // the form opens.
  void update(int req) {
    if (!allowed()) return;
    uint32_t at = 0;
    if (req == ui::InsertRecord) {
      APV.clear();
    } else {
      APVendorRecord r;
      if (!highlighted(r) || !loadVendor(APV, r.VendorID)) return;
      at = r.VendorID;
    }
    GlobalRequest = uint8_t(req);
    UpdateAPVendor();
    // After a completed insert the new number is taken from APV and the list moves to it. A
    // cancelled insert leaves 0, so the list restarts at the top; a change returns to the same
    // vendor.
    if (req == ui::InsertRecord && GlobalResponse == RequestCompleted) at = APV.VendorID;
    reload(at);
  }

  void remove() {
    if (!allowed()) return;
    APVendorRecord r;
    if (!highlighted(r)) return;
    // The message answers with the number of the button, counted from 1, so anything but 1 (Yes)
    // leaves the vendor alone.
    if (ui::message("Are you sure you want to delete the highlighted vendor?", "Confirm Delete", ui::Icon::Question,
                    "&Yes|&No") != 1)
      return;
    deleteVendor(r.VendorID, UserID.str(), GLO.LogUserActivity);
    // Goes to the top, because the vendor that was highlighted may no longer be there to return
    // to.
    reload(0);
  }

  void deactivate() {
    if (!allowed()) return;
    DeactivateVendors();
    reload(cur_.VendorID);
  }

  void recalc() {
    if (!allowed()) return;
    if (ui::message("This process will recalculate the current balance for|all vendors.|Do you wish to proceed?",
                    "Confirm Recalculation", ui::Icon::Question, "&Yes|&No") != 1)
      return;
    win.busy(true);
    // The bar is hidden from the constructor on; it is set to 0 before it is shown, so a second
    // run does not start with the last run's value.
    win["?PercentComplete"].progress(0).unhide();
    RecalcResult r = recalculateAllBalances([this](int p) { win["?PercentComplete"].progress(p); });
    // The rows are copies, so they must be read again before the new balances can appear.
    reload(cur_.VendorID);
    win.busy(false);
    std::string text = "The recalculation process has been completed.";
    if (r.skipped) text += "|" + std::to_string(r.skipped) + " balance(s) could not be recalculated and were left as they were.";
    ui::message(text, "Finished", ui::Icon::Tick);
    win["?PercentComplete"].hide();
  }

  void email() {
    APVendorRecord r;
    if (!highlighted(r)) return;
    // The only test of the address is that it holds an "@"; a blank one fails it too.
    if (r.Email.str().find('@') == std::string::npos) {
      ui::message("Please enter a valid email address.", "Unable to Send Email", ui::Icon::Information);
      return;
    }
    notAvailableYet("Sending e-mail");
  }

  std::vector<APVendorRecord> rows_;
  APVendorRecord cur_;
  ui::VectorSource<APVendorRecord> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> brw_;
  std::string locator_;
  uint8_t showActive_ = 1, showInactive_ = 1, openedActive_ = 1, openedInactive_ = 1;
  UserRights rights_;
};

// ---- the pick list -----------------------------------------------------------------------------

class VendorPickList : public ui::WindowManager {
 public:
  // Uses the same source as the full list but has no filter, row colours or maintenance buttons,
  // so inactive vendors are offered and look like active ones.
  explicit VendorPickList(int mode) : WindowManager("Select a Vendor", "BrowseAPVendorAlias") {
    request = mode;
    win.list("?Browse:1");
    win.buttons();
    win.button("?Select:2", "&Select");
    win.button("?SendTo", "", "Send List Contents To...");
    win.button("?Close", "Close");
    win.button("?Help", "Help");
    win.end();
    vendorSource(src_);
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    brw_->column("APVA:VendorID", "Vendor ID", shown([this] { return std::to_string(cur_.VendorID); }), 39,
                 ui::Align::Right);
    brw_->column("APVA:VendorName", "Vendor Name", shown([this] { return cur_.VendorName.str(); }), 80);
    brw_->locator(nullptr);
    brw_->selectButton(win["?Select:2"]);
    brw_->headerSort();
    brw_->onPage(greenBar);
    cancelButton("?Close", request == ui::SelectRecord ? ui::RequestCancelled : ui::RequestCompleted);
    onAccepted("?SendTo", [] { notAvailableYet("Sending the list's contents"); });
  }
  ui::Level Init() override {
    rows_ = readVendors();
    // Starts at the vendor held in APVA, the buffer this window answers in, not at the one in APV.
    cur_.VendorID = APVA.VendorID;
    if (!cur_.VendorID || !brw_->reposition()) brw_->resetFromStart();
    win["?SendTo"].disable(brw_->rows().empty());
    return WindowManager::Init();
  }
  uint32_t chosen() const { return cur_.VendorID; }

 private:
  std::vector<APVendorRecord> rows_;
  APVendorRecord cur_;
  ui::VectorSource<APVendorRecord> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

// ---- the search --------------------------------------------------------------------------------

class VendorSearchWindow : public ui::WindowManager {
 public:
  VendorSearchWindow() : WindowManager("Search the Vendor File", "SearchAPVendor") {
    win.row();
    win.entry("?SearchText", "Search Text", ui::use(text_, "@s20"));
    win.button("?Search", "Go");
    win.end();
    win.list("?List1");
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    src_.numericField("FQID", [](const SearchRow& r) { return double(r.id); })
        .field("FQDescription", [](const SearchRow& r) { return r.name; })
        .order("FQDescription")
        .identity([](const SearchRow& r) { return int64_t(r.id); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?List1"], src_);
    // A row numbered 0 shows a blank instead of "0".
    brw_->column("", "Vendor ID", shown([this] { return cur_.id ? std::to_string(cur_.id) : std::string(); }), 40,
                 ui::Align::Right);
    brw_->column("", "Vendor Name", shown([this] { return cur_.name; }), 170);
    brw_->column("", "Address", shown([this] { return cur_.address; }), 800);
    brw_->onPage(greenBar);
    onAccepted("?Search", [this] { go(); });
    onAccepted("?SearchText", [this] { go(); });
    // The found number travels in the per-thread object, not in APV, and is set before the window
    // closes. Cancel does not touch it, so it keeps the 0 that VendorList::search stored.
    onAccepted("?OK", [this] {
      // nothing highlighted (an empty result): no vendor is handed back
      VendorMOD().SearchVendorID = brw_->fetchSelected() ? cur_.id : 0;
      response = ui::RequestCompleted;
      close();
    });
    cancelButton("?Cancel");
  }
  // Lists the candidates of the chosen kinds before any text is typed; the flags must already be
  // in VendorMOD().
  ui::Level Init() override {
    search_.load(VendorMOD().SearchShowActive, VendorMOD().SearchShowInactive);
    rows_ = search_.candidates();
    brw_->resetFromStart();
    return WindowManager::Init();
  }

 private:
  // Runs from the Go button and from accepting the text field. The rows are replaced before the
  // source is reset, then the list gets the focus so that a result can be picked at once.
  void go() {
    rows_ = search_.find(text_);
    src_.reset();
    brw_->resetFromStart();
    select("?List1");
  }
  VendorSearch search_;
  std::vector<SearchRow> rows_;
  // The source and the columns share this record, so it must be declared before src_, which is
  // built from it and from rows_.
  SearchRow cur_;
  ui::VectorSource<SearchRow> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> brw_;
  std::string text_;
};

}  // namespace

void BrowseAPVendor() {
  const int mode = takeRequest();
  VendorList w(mode);
  int r = w.Run();
  // Only a completed selection fills APV. If the vendor can no longer be read, for example because
  // it was deleted while the list was open, the answer becomes cancelled, so a completed selection
  // means that APV was loaded.
  if (mode == ui::SelectRecord && r == ui::RequestCompleted && !loadVendor(APV, w.chosen())) r = ui::RequestCancelled;
  giveResponse(r);
}

// Works as BrowseAPVendor does but answers in APVA, so a caller can pick a second vendor while APV
// keeps the first.
void BrowseAPVendorAlias() {
  const int mode = takeRequest();
  VendorPickList w(mode);
  int r = w.Run();
  if (mode == ui::SelectRecord && r == ui::RequestCompleted && !loadVendor(APVA, w.chosen())) r = ui::RequestCancelled;
  giveResponse(r);
}

void SearchAPVendor() {
  // The request itself is not used; the call is here to clear the request and response globals
  // before the window runs.
  takeRequest();
  VendorSearchWindow w;
  giveResponse(w.Run());
}

TWKAP_EXPORT("&Vendors", "&Vendors", BrowseAPVendor);

}  // namespace twkap
