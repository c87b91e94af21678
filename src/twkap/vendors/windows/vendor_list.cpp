// The vendor list (also the suite's vendor lookup), the vendor pick list and the vendor search.
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/search_dialog.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "rt/ini.h"
#include "rt/text.h"
#include "suite/vendor_services/windows/desktop.h"
#include "suite/vendor_services/windows/email.h"
#include "suite/vendor_services/windows/envelope.h"
#include "suite/vendor_services/windows/send_to.h"
#include "twkap/windows/exports.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/sys_files.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/vendors/windows/vendor_services.h"
#include "db/file.h"
#include "db/view.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "ui/services.h"
#include "ui/view_source.h"
#include "twkap/shared/company_settings.h"

namespace twkap {

VendorModuleVariables& VendorMOD() {
  thread_local VendorModuleVariables mod;
  return mod;
}

int takeRequest() {
  const int r = GlobalRequest;
  GlobalRequest = 0;
  GlobalResponse = 0;
  return r;
}

void giveResponse(int response) { GlobalResponse = uint8_t(response); }

std::vector<std::string> filesToAttach(const std::vector<std::string>& dropped, const std::string& owner) {
  if (dropped.empty())   // the dialog starts in the company's attachment folder when it names one
    return ui::fileDialogMulti("Select one or more files to Attach",
                               "All Files|*.*|Images|*.tif;*.bmp;*.jpg;*.gif|PDF Files|*.pdf|Document Files|*.doc|"
                               "Spreadsheets|*.xl*|Web Pages|*.htm*;*.php",
                               rt::clip(readCompanySettings().AttachmentFolder.str()));
  if (ui::message("Would you like to attach " + std::string(dropped.size() > 1 ? "these files" : "this file") + "|to " + owner + "?", "Attach?",
                  ui::Icon::Question, "&Yes|&No") != 1)
    return {};
  return dropped;
}

namespace {

using vendor_ui::greenBar;
using vendor_ui::shown;

std::string iniFile() { return rt::iniPath("Tarnwick.ini", IniPath.str()).string(); }

// Active vendors in the list's own colours, inactive ones green (bright green when selected).
void vendorRowColors(ui::Row& row, bool active) {
  if (!active) row.colors(kInactiveColor, ui::NoColor, kInactiveSelectedColor, ui::NoColor);
}

// A browse of the vendor file through a buffer of its own: in name order (the name key) or in
// number order, the locator taking the typed name (or number).
struct VendorView {
  db::Buffer<APVendorRecord> buf;
  db::Access<APVendorRecord> acc{buf};
  db::View view{acc};
  ui::ViewSource src{view, acc};
  VendorView(const char* file, const std::string& prefix) : buf(file) {
    src.order({"UPPER(" + prefix + ":VendorName)", prefix + ":VendorID"}).order({prefix + ":VendorID"});
    src.locator([this](const std::string& text) {
      buf.clear();
      if (byNumber && byNumber())
        buf.VendorID = uint32_t(std::strtoul(text.c_str(), nullptr, 10));
      else
        buf.VendorName = text;
    });
  }
  std::function<bool()> byNumber;   // the list shows the number order
};

// ---- the vendor list ---------------------------------------------------------------------------

class VendorList : public ModuleWindow<ui::WindowManager> {
 public:
  explicit VendorList(int mode) : ModuleWindow("Accounts Payable Vendors", "BrowseAPVendor") {
    request = mode;
    win.row();
    win.entry("?VendorLocator", "Locate", ui::use(locator_, "@s20"));
    win.button("?Search", "", "Search the Vendor File").icon("~search.ico");
    win.button("?Training", "", "Play training video").icon("~training.ico");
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

    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], v_.src);
    const APVendorRecord& r = v_.buf;
    auto col = [&](const char* field, const char* header, std::function<std::string()> get, int width,
                   ui::Align align = ui::Align::Left) -> ui::Column& { return brw_->column(field, header, shown(std::move(get)), width, align); };
    col("", "", [] { return std::string(); }, 10).iconOnly = true;
    col("APV:VendorID", "ID", [&r] { return std::to_string(r.VendorID); }, 31, ui::Align::Right);
    col("APV:VendorName", "Vendor Name", [&r] { return r.VendorName.str(); }, 128);
    col("", "", [&r] { return r.Type.str(); }, 10);
    col("APV:Address", "Address", [&r] { return r.Address.str(); }, 92);
    col("APV:ExternalID", "External ID", [&r] { return r.ExternalID.str(); }, 38);
    col("APV:CurrentBalance", "Balance",
        [&r] { return ui::formatPicture(r.CurrentBalance.value().toString(), "@n-21.2b"); }, 53, ui::Align::Right);
    col("APV:Phone", "Phone", [&r] { return rt::cutChars(r.Phone.str(), 14); }, 70);
    col("APV:Contact", "Contact", [&r] { return r.Contact.str(); }, 60);
    col("APV:Email", "Email", [&r] { return r.Email.str(); }, 240);
    // icon 2, the unticked box, stands for "no attachments": the ticked box after it in the table
    // makes the list draw it (a lone unticked box is drawn as nothing); no row shows icon 3
    brw_->icons({"~attach.ico", "~checkoff.ico", "~checkon.ico"});
    v_.byNumber = [this] { return brw_->order() == 2; };
    brw_->locator(&win["?VendorLocator"]);
    brw_->selectButton(win["?Select"]);
    brw_->headerSort();
    brw_->filter([this] { return (showActive_ && v_.buf.Active) || (showInactive_ && !v_.buf.Active); });
    brw_->resetOn(win["?ShowActive"]).resetOn(win["?ShowInactive"]);
    brw_->onRow([this](ui::Row& row) {
      vendorRowColors(row, v_.buf.Active != 0);
      if (!row.cells.empty()) row.cells[0].icon = v_.buf.Attachments == 1 ? 1 : 2;
    });
    brw_->onPage([this](std::vector<ui::Row>& rows) {
      greenBar(rows);
      win["?SendTo"].disable(rows.empty());
    });

    cancelButton("?Close", request == ui::SelectRecord ? ui::RequestCancelled : ui::RequestCompleted);
    onAccepted("?Search", [this] { search(); });
    onAccepted("?Insert:2", [this] { update(ui::InsertRecord); });
    onAccepted("?Change:2", [this] { update(ui::ChangeRecord); });
    onAccepted("?Delete:2", [this] { remove(); });
    onAccepted("?Deactivate", [this] { deactivate(); });
    onAccepted("?Recalc", [this] { recalc(); });
    onAccepted("?SendTo", [this] { sendListContents(*brw_, "Accounts Payable Vendors", true); });
    onAccepted("?PrintEnvelope", [this] { envelope(); });
    onAccepted("?SendEmail", [this] { email(); });
    onAccepted("?Training", [this] {
      playTraining("APVEnt");
      select("?Browse:1");  // the focus moves on, as a Tab would
    });
    onKey("", ui::F2Key, [this] { press("?Search"); });
    onKey("", ui::InsertKey, [this] { press("?Insert:2"); });
    onKey("", ui::AltKey | ui::letterKey('I'), [this] { press("?Insert:2"); });
  }

  ui::Level Init() override {
    std::string flags = rt::getIni(iniFile(), "Kelvro Tarnwick", "APVendors");
    if (!rt::clip(flags).empty()) {
      showActive_ = flags.size() > 0 && flags[0] == '1';
      showInactive_ = flags.size() > 1 && flags[1] == '1';
    }
    openedActive_ = showActive_;
    openedInactive_ = showInactive_;
    rights_ = readUserRights(UserID.str());
    // The list opens all the same; without the record the user has no vendor-change right.
    if (!rights_.found) ui::message(rt::clip(db::errorText()) + " Getting User Record");
    if (GlobalReportLimit == 1492) GlobalReportLimit = 0;
    win.alert(ui::F2Key);
    win.alert(ui::InsertKey);
    win.alert(ui::AltKey | ui::letterKey('I'));
    if (request == ui::ViewRecord)
      for (const char* b : {"?Insert:2", "?Change:2", "?Delete:2", "?Deactivate", "?Recalc"}) win[b].disable();
    openAt_ = APV.VendorID;
    return ModuleWindow::Init();
  }

  // The list opens on the vendor in the record buffer.
  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::OpenWindow) reload(openAt_);
    return ModuleWindow::TakeWindowEvent();
  }

  // The locator only shows what is typed on the list: the focus goes back to the list.
  ui::Level TakeEvent() override {
    if (event() == ui::Event::Selected && field("?VendorLocator")) {
      select("?Browse:1");
      return ui::Level::Benign;
    }
    return ModuleWindow::TakeEvent();
  }

  ui::Level Kill() override {
    rt::putIni(iniFile(), "Kelvro Tarnwick", "APVendors",
               std::string(1, showActive_ ? '1' : '0') + (showInactive_ ? '1' : '0'));
    if (ReportFilter == "Invoice Entry" && (showActive_ != openedActive_ || showInactive_ != openedInactive_))
      loadVendorColors(showActive_, showInactive_);
    ReportFilter = "";
    return ModuleWindow::Kill();
  }

  uint32_t chosen() const { return v_.buf.VendorID; }

 private:
  // Back on the vendor given (the first row when it is not in the list).
  void reload(uint32_t at) {
    v_.src.reset();
    if (!at || !placeVendor(v_.buf, at) || !brw_->reposition()) brw_->resetFromStart();
    win["?SendTo"].disable(brw_->rows().empty());
  }

  bool highlighted(APVendorRecord& out) {
    if (!brw_->fetchSelected()) return false;
    out = v_.buf;
    return true;
  }

  bool allowed() { return request != ui::ViewRecord && requireVendorChangeRight(rights_); }

  void search() {
    VendorMOD().SearchVendorID = 0;
    VendorMOD().SearchShowActive = showActive_;
    VendorMOD().SearchShowInactive = showInactive_;
    SearchAPVendor();
    if (uint32_t id = VendorMOD().SearchVendorID) reload(id);
    select("?Browse:1");
  }

  void update(int req) {
    if (!allowed()) return;
    uint32_t at = 0;
    if (req == ui::InsertRecord) {
      // A vendor numbered 0 can no longer be saved; one left by an older version stays untouched
      // (no list shows it) rather than being removed without a word.
      APV.clear();
    } else {
      APVendorRecord r;
      if (!highlighted(r) || !placeVendor(APV, r.VendorID)) return;
      at = r.VendorID;
    }
    GlobalRequest = uint8_t(req);
    UpdateAPVendor();
    if (req == ui::InsertRecord && GlobalResponse == RequestCompleted) at = APV.VendorID;
    reload(at);
  }


  void remove() {
    if (!allowed()) return;
    if (!brw_->fetchShown()) return;
    const APVendorRecord r = v_.buf.rec();
    const ReadStamp read = stampOf(v_.buf);   // the vendor deleted as the list showed it
    if (ui::message("Are you sure you want to delete the highlighted vendor?", "Confirm Delete", ui::Icon::Question,
                    "&Yes|&No") != 1)
      return;
    deleteVendor(r, read, UserID.str(), GLO.LogUserActivity);
    reload(0);
  }

  void deactivate() {
    if (!allowed()) return;
    APVendorRecord r;
    const uint32_t at = highlighted(r) ? r.VendorID : 0;
    DeactivateVendors();
    reload(at);
  }

  void recalc() {
    if (!allowed()) return;
    if (ui::message("This process will recalculate the current balance for|all vendors.|Do you wish to proceed?",
                    "Confirm Recalculation", ui::Icon::Question, "&Yes|&No") != 1)
      return;
    APVendorRecord h;
    const uint32_t at = highlighted(h) ? h.VendorID : 0;
    win.busy(true);
    win["?PercentComplete"].progress(0).unhide();
    RecalcResult r = recalculateAllBalances(UserID.str(), [this](int p) { win["?PercentComplete"].progress(p); });
    reload(at);
    win.busy(false);
    win["?PercentComplete"].hide();
    // A save that failed (the vendors held at another station) is told as such: nothing was kept.
    if (r.failed) {
      ui::message("The balances were not recalculated: the vendors could not be saved, as another station may be using "
                  "them. Nothing was changed.|Please try again in a moment.",
                  "Recalculate Balances", ui::Icon::Exclamation);
      return;
    }
    std::string text = "The recalculation process has been completed.";
    if (r.skipped) text += "|" + std::to_string(r.skipped) + " balance(s) could not be recalculated and were left as they were.";
    ui::message(text, "Finished", ui::Icon::Tick);
  }

  void envelope() {
    APVendorRecord r;
    if (!highlighted(r) || !placeVendor(APV, r.VendorID)) return;
    ReportFilter = "APVendor  " + std::to_string(APV.VendorID);
    printVendorEnvelope(APV);
  }

  void email() {
    APVendorRecord r;
    if (highlighted(r) && placeVendor(APV, r.VendorID)) emailVendor(APV);
  }

  VendorView v_{"APVendor", "APV"};
  uint32_t openAt_ = 0;
  std::unique_ptr<ui::Browse> brw_;
  std::string locator_;
  uint8_t showActive_ = 1, showInactive_ = 1, openedActive_ = 1, openedInactive_ = 1;
  UserRights rights_;
};

// ---- the pick list -----------------------------------------------------------------------------

class VendorPickList : public ModuleWindow<ui::WindowManager> {
 public:
  explicit VendorPickList(int mode) : ModuleWindow("Select a Vendor", "BrowseAPVendorAlias") {
    request = mode;
    win.list("?Browse:1");
    win.buttons();
    win.button("?Select:2", "&Select");
    win.button("?SendTo", "", "Send List Contents To...");
    win.button("?Close", "Close");
    win.button("?Help", "Help");
    win.end();
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], v_.src);
    const APVendorRecord& r = v_.buf;
    brw_->column("APVA:VendorID", "Vendor ID", shown([&r] { return std::to_string(r.VendorID); }), 39,
                 ui::Align::Right);
    brw_->column("APVA:VendorName", "Vendor Name", shown([&r] { return r.VendorName.str(); }), 80);
    brw_->locator(nullptr);
    v_.byNumber = [this] { return brw_->order() == 2; };
    brw_->selectButton(win["?Select:2"]);
    brw_->headerSort();
    brw_->onPage([this](std::vector<ui::Row>& rows) {
      greenBar(rows);
      win["?SendTo"].disable(rows.empty());
    });
    cancelButton("?Close", request == ui::SelectRecord ? ui::RequestCancelled : ui::RequestCompleted);
    onAccepted("?SendTo", [this] { sendListContents(*brw_, "Accounts Payable Vendors", false); });
  }
  ui::Level Init() override {
    openAt_ = APVA.VendorID;
    return ModuleWindow::Init();
  }
  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::OpenWindow && openAt_ && placeVendor(v_.buf, openAt_)) brw_->reposition();
    return ModuleWindow::TakeWindowEvent();
  }
  uint32_t chosen() const { return v_.buf.VendorID; }

 private:
  VendorView v_{"APVendorAlias", "APVA"};
  uint32_t openAt_ = 0;
  std::unique_ptr<ui::Browse> brw_;
};

// ---- the search --------------------------------------------------------------------------------

// The search's rows: the vendor file read a page at a time in name order (so the window opens and
// answers at once however large the file), with a text only the vendors whose line holds it.
class VendorSearchWindow : public SearchDialog {
 public:
  VendorSearchWindow() : SearchDialog("Search the Vendor File", "SearchAPVendor") {
    win.row();
    win.entry("?SearchText", "Search Text", ui::use(text_, "@s20"));
    win.button("?Search", "Go");
    win.end();
    win.list("?List1");
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    brw_ = std::make_unique<ui::Browse>(*this, win["?List1"], v_.src);
    brw_->column("", "Vendor ID", shown([this] { return v_.buf.VendorID ? std::to_string(v_.buf.VendorID) : std::string(); }),
                 40, ui::Align::Right);
    brw_->column("", "Vendor Name", shown([this] { return v_.buf.VendorName.str(); }), 170);
    brw_->column("", "Address", shown([this] { return oneLineAddress(v_.buf); }), 800);
    // the kinds shown, and the vendors whose line holds the text (the store's index finds them; the
    // filter compares each one found)
    brw_->filter([this] { return filter_.matches(v_.buf); });
    brw_->onPage(greenBar);
    onAccepted("?Search", [this] { go(); });
    onAccepted("?SearchText", [this] { go(); });
    onAccepted("?OK", [this] {
      if (!firstChoice()) return;
      // nothing highlighted (an empty result): no vendor is handed back
      VendorMOD().SearchVendorID = brw_->fetchSelected() ? v_.buf.VendorID : 0;
      response = ui::RequestCompleted;
      close();
    });
    cancelButton("?Cancel");
  }
  ui::Level Init() override {
    filter_.showActive = VendorMOD().SearchShowActive != 0;
    filter_.showInactive = VendorMOD().SearchShowInactive != 0;
    return SearchDialog::Init();
  }

 private:
  // A new text replaces the previous result: the list is read again from its start, in name order,
  // a page at a time, through the store's index of the vendors' lines.
  void go() {
    filter_.setText(text_);
    v_.view.contains(filter_.needle);
    v_.src.reset();
    brw_->resetFromStart();
    select("?List1");
  }
  VendorView v_{"APVendor", "APV"};
  VendorSearchFilter filter_;
  std::unique_ptr<ui::Browse> brw_;
  std::string text_;
};

}  // namespace

// The rows of a list for the list-output service: every row of its filter, in its order, as shown;
// with a totals line when money columns (by field name) are to be totalled.
suite::SendToWindowParametersType listContents(ui::Browse& brw, const std::string& header, bool noGreenBar,
                                               const std::vector<std::string>& totalled) {
  static const rt::Picture money("@n-21.2");
  suite::SendToWindowParametersType p;
  p.Version = 3;
  p.Header = header;
  p.ForceNoGreenBar = noGreenBar;
  std::vector<const ui::Column*> cols;
  for (const auto& c : brw.columns()) {
    if (c.iconOnly || c.header.empty()) continue;
    cols.push_back(&c);
    p.Columns.push_back({c.header, c.width, c.align == ui::Align::Right});
  }
  std::vector<rt::Decimal> sums(cols.size());
  auto totals = [&](size_t i) { return std::find(totalled.begin(), totalled.end(), cols[i]->field) != totalled.end(); };
  brw.source().reset();
  brw.source().read(nullptr, true, true, [&](const ui::Pos&) {
    std::vector<std::string> row;
    row.reserve(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) {
      row.push_back(cols[i]->value.get());
      if (totals(i))
        if (const auto v = rt::Decimal::parse(money.deformat(row.back()))) sums[i] = sums[i] + *v;
    }
    p.Q.push_back(std::move(row));
    return true;
  });
  if (!totalled.empty() && !cols.empty()) {
    p.Totals.assign(cols.size(), std::string());
    p.Totals[0] = "Total";
    for (size_t i = 0; i < cols.size(); ++i)
      if (totals(i)) p.Totals[i] = rt::clip(rt::left(money.format(sums[i])));
  }
  return p;
}

void sendListContents(ui::Browse& brw, const std::string& header, bool noGreenBar, const std::vector<std::string>& totalled) {
  suite::SendToWindowParametersType p = listContents(brw, header, noGreenBar, totalled);
  brw.reset();
  suite::SENDTO_WINDOW(p);
}

void sendListContents(ui::Browse& brw, const std::string& header, bool noGreenBar) {
  sendListContents(brw, header, noGreenBar, {});
}


// The envelope of a vendor, with the company's name and address as the return address.
// An address's city line: "City, ST  Zip" with the blank parts left out.
static std::string cityLine(const std::string& city, const std::string& state, const std::string& zip) {
  std::string s = rt::clip(city);
  if (!rt::clip(state).empty()) s += (s.empty() ? "" : ", ") + rt::clip(state);
  if (!rt::clip(zip).empty()) s += (s.empty() ? "" : "  ") + rt::clip(zip);
  return s;
}

void printEnvelope(std::vector<std::string> addressLines) {
  suite::EnvelopeAddress from, to;
  SystemsRecord sys;
  if (readCompanySettings(sys))
    from.lines = {sys.CompanyName.str(), sys.Address1.str(), sys.Address2.str(),
                  cityLine(sys.City.str(), sys.State.str(), sys.Zip.str())};
  to.lines = std::move(addressLines);
  suite::BROWSEENVELOPE(from, to);
}

void printVendorEnvelope(const APVendorRecord& v) {
  printEnvelope({v.VendorName.str(), v.Address.str(), v.Address2.str(), cityLine(v.City.str(), v.State.str(), v.Zip.str()),
                 v.Country.str()});
}

void printRemitToEnvelope(const ARShipToRecord& r) {
  printEnvelope({r.Name.str(), r.Address1.str(), r.Address2.str(), cityLine(r.City.str(), r.State.str(), r.Zip.str())});
}

namespace {

// E-mail to a vendor: from the list the user picks the suite's internal mail or the desktop's mail
// program; the vendor form goes straight to the internal mail.
void mailVendor(const APVendorRecord& v, bool askProgram) {
  if (v.Email.str().find('@') == std::string::npos) {
    ui::message("Please enter a valid email address.", "Unable to Send Email", ui::Icon::Information);
    return;
  }
  const std::string contact = rt::clip(v.Contact.str()), address = rt::clip(v.Email.str());
  const int program = !askProgram ? 1
                                   : ui::message("Please select an email program option.", "Select Email Program",
                                                 ui::Icon::Question, "&Internal|&MS Outlook");
  if (program == 1) {
    ReportFilter = contact.empty() ? "Email to " + address : "Email to " + contact + " <" + address + ">";
    suite::SENDEMAILMESSAGE(ReportFilter.str(), UserID.str());
  } else if (program == 2) {
    suite::CPCSPDFEmailer(2, "", address, contact, "", "");
  }
}

}  // namespace

void emailVendor(const APVendorRecord& v) { mailVendor(v, true); }
void emailVendorInternal(const APVendorRecord& v) { mailVendor(v, false); }

void playTraining(const std::string& topic) {
  // The training videos are kept as "<topic>.<kind>" in the "Training" folder of the data folder.
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = fs::path(DataPath.str().empty() ? "." : DataPath.str()) / "Training";
  for (const char* kind : {".mp4", ".webm", ".mkv", ".avi", ".html"}) {
    const fs::path video = folder / (topic + kind);
    if (fs::is_regular_file(video, ec)) {
      OpenWithAssociatedProgram(video.string());
      return;
    }
  }
  ui::message("The training video \"" + topic + "\" is not installed.|It is looked for in " + folder.string() + ".",
              "Training", ui::Icon::Information);
}

void showVendorOnMap(const APVendorRecord& v) {
  suite::OPENMAP(v.Address.str(), v.Address2.str(), v.City.str(), v.State.str(), v.Zip.str(), v.Country.str());
}


void BrowseAPVendor() {
  const int mode = takeRequest();
  VendorList w(mode);
  int r = w.Run();
  if (mode == ui::SelectRecord && r == ui::RequestCompleted && !placeVendor(APV, w.chosen())) r = ui::RequestCancelled;
  giveResponse(r);
}

void BrowseAPVendorAlias() {
  const int mode = takeRequest();
  VendorPickList w(mode);
  int r = w.Run();
  if (mode == ui::SelectRecord && r == ui::RequestCompleted && !placeVendor(APVA, w.chosen())) r = ui::RequestCancelled;
  giveResponse(r);
}

void SearchAPVendor() {
  takeRequest();
  VendorSearchWindow w;
  giveResponse(w.Run());
}

TWKAP_EXPORT("&Vendors", 10, "&Vendors", BrowseAPVendor);

}  // namespace twkap
