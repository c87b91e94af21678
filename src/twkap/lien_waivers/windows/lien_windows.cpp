// The "Print Lien Waiver Forms" window (the hub: the most recent and earlier runs' waivers, tags,
// printing, tracking) and the releases of one waiver for other modules.
#include "twkap/lien_waivers/windows/lien_windows.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/furniture.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/lien_waivers/lien_rules.h"
#include "twkap/lien_waivers/windows/lien_window_parts.h"
#include "twkap/lien_waivers/windows/release_forms.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "suite/vendor_services/windows/send_to.h"
#include "ui/browse.h"
#include "ui/form.h"
#include "ui/services.h"

namespace twkap {

namespace lien_ui {

// Lists, tags, edits, tracks and prints lien waivers. Both windows load their rows from
// lien::waiverRows and show them through browses whose cell texts read a current-row buffer, so a
// row must be in that buffer before its cells or actions are used. The hub keeps its tags as
// record ids and passes them to printChosen, which reads the settings and starts the release run.
// PrintLienWaiversCust starts the same run for one waiver described in shared globals, and
// OneWaiverWindow prints by filling those globals and calling it. The hub's opening limit also
// comes from a global, which the menu entry clears first.
ui::Use shownText(std::function<std::string()> get) {
  return ui::use(std::move(get), [](const std::string&) { return true; });
}
std::string money(const rt::Decimal& d, bool blankZero) {
  if (blankZero && d.scaledTo(2) == 0) return "";
  return rt::Picture("@n-21.2").format(d);
}
std::string shortDate(int32_t d) { return rt::Picture("@d01b").format(static_cast<long long>(d)); }

// The print marks and designed-release payer of the release types; a type on a designed form is
// reported by the dispatch. The waivers to print go to the release run as a list, not as marks in
// the shared file, so two users printing at once each print their own.
// True, and said, when no release type is ticked.
bool noneChosen(const std::array<bool, 4>& wanted) {
  if (std::any_of(wanted.begin(), wanted.end(), [](bool b) { return b; })) return false;
  ui::message("Please select which Lien Waiver type(s) to print.", "No Selection Made", ui::Icon::Information);
  return true;
}

void printChosen(const std::array<bool, 4>& wanted, const std::vector<uint32_t>& ids, int runFilter) {
  if (noneChosen(wanted)) return;
  std::string problem;
  // The settings are read afresh for each print, so a layout changed since the window opened is
  // used. A problem is only reported; the run still goes ahead with the settings that came back.
  const lien::Settings settings = lien::readSettings(true, &problem);
  if (!problem.empty()) ui::message(problem, "Lien Waivers", ui::Icon::Exclamation);
  lien::ReleaseRequest r;
  r.ids = ids;
  r.runFilter = runFilter;
  lien::printReleases(wanted, settings, r);
}

}  // namespace lien_ui

namespace {

using lien::ReleaseType;
using lien_ui::money;
using lien_ui::printChosen;
using lien_ui::shortDate;
using lien_ui::shownText;

// The release types ticked in the row releaseTypeChecks makes.
std::array<bool, 4> ticked(const std::array<uint8_t, 4>& wanted) {
  return {wanted[0] != 0, wanted[1] != 0, wanted[2] != 0, wanted[3] != 0};
}

// The four release types to print, ticked in the window's row (final, progress: conditional and not).
void releaseTypeChecks(ui::Window& win, std::array<uint8_t, 4>& wanted) {
  // The boxes stand in reading order but each is bound to its slot in the print order, so the
  // indexes run 1, 3, 0, 2. Ticking only Unconditional Progress sets wanted[3], and ticked returns
  // false, false, false, true.
  win.check("?ConditionalProgress", "Conditional Progress", ui::use(wanted[1], "@n1"));
  win.check("?UnconditionalProgress", "Unconditional Progress", ui::use(wanted[3], "@n1"));
  win.check("?ConditionalFinal", "Conditional Final", ui::use(wanted[0], "@n1"));
  win.check("?UnconditionalFinal", "Unconditional Final", ui::use(wanted[2], "@n1"));
}


// ---- the hub ---------------------------------------------------------------------------------------

class LienWaiversWindow : public ModuleWindow<ui::WindowManager> {
 public:
  LienWaiversWindow() : ModuleWindow("Print Lien Waiver Forms", "LimitLienWaivers") {
    // A record id here narrows the print list to that one waiver; 0 leaves it open to all of them.
    // The value is copied at construction, so later changes to the global do not affect an open
    // window.
    limit_ = uint32_t(GlobalReportLimit);
    win.sheet("?Sheet");
    win.tab("?TabPrint", "Create / Print Lien Waivers");
    win.sheet("?RunSheet");
    win.tab("?TabRecent", "Lien Waivers from Most Recent Check Run");
    win.tab("?TabPrevious", "Lien Waivers from Previous Check Runs");
    win.end();
    win.end();
    win.list("?List");
    win.row();
    win.entry("?VendorLocator", "Vendor ID", ui::use(locator_, "@s20"));
    win.button("?Tag", "&Tag");
    win.button("?TagAll", "tag &All");
    win.button("?UntagAll", "&Untag all");
    win.button("?RevTags", "Rev tags");
    win.button("?ShowTags", "shoW tags");
    win.end();
    win.row();
    win.button("?Change", "&Change Date / Amounts");
    win.button("?Delete", "&Delete Records");
    win.button("?Create", "Create Lien Waivers");
    win.end();
    win.group("?PrintGroup", "Select Lien Waiver Type(s) and Print");
    win.row();
    releaseTypeChecks(win, wanted_);
    win.end();
    win.button("?Print", "Print Lien Waivers");
    win.end();
    win.tab("?TabTrack", "Track Lien Waivers");
    win.list("?TrackList");
    win.row();
    win.check("?ShowNotYetSent", "Show Not Yet Sent", ui::use(showNotSent_, "@n1"));
    win.check("?ShowNotYetReceived", "Show Sent Not Received", ui::use(showSent_, "@n1"));
    win.check("?ShowReceived", "Show Received", ui::use(showReceived_, "@n1"));
    win.button("?TrackChange", "&Change");
    win.button("?SendTo", "", "Send list box|contents to ...").icon("sendto.ico");
    win.end();
    win.end();
    win.end();
    win.buttons();
    win.button("?Close", "Close");
    win.button("?Help", "Help");
    win.end();

    // Numbers sorted as text are padded with zeros to ten places, so vendor 9 becomes 0000000009
    // and comes before 0000000010; unpadded, 10 would sort ahead of 9.
    src_.field("VendorID", [](const lien::WaiverRow& r) { return rt::Picture("@n010").format((long long)r.w.VendorID); })
        .field("Name", [](const lien::WaiverRow& r) { return r.vendorName; })
        // a click on "Job" sorts by the job id
        .field("Job", [](const lien::WaiverRow& r) { return rt::upper(rt::clip(r.w.JobID.str())); })
        .numericField("Amount", [](const lien::WaiverRow& r) { return double(r.w.Amount.value().scaledTo(2)); })
        .field("CutoffDate", [](const lien::WaiverRow& r) { return rt::Picture("@n010").format((long long)r.w.CutoffDate); })
        .numericField("Disputed", [](const lien::WaiverRow& r) { return double(r.w.Disputed.value().scaledTo(2)); })
        .order("VendorID")
        .identity([](const lien::WaiverRow& r) { return int64_t(r.w.RecordID); });
    list_ = std::make_unique<ui::Browse>(*this, win["?List"], src_);
    list_->column("", "", shownText([] { return std::string(); }), 12).iconOnly = true;
    list_->column("VendorID", "Vendor ID", shownText([this] { return std::to_string(cur_.w.VendorID); }), 35, ui::Align::Right);
    list_->column("Name", "Name", shownText([this] { return cur_.vendorName; }), 140);
    list_->column("Job", "Job", shownText([this] { return cur_.jobText; }), 180);
    list_->column("Amount", "Amount", shownText([this] { return money(cur_.w.Amount.value()); }), 90, ui::Align::Right)
        .editable = true;
    list_->column("CutoffDate", "Cutoff Date", shownText([this] { return shortDate(cur_.w.CutoffDate); }), 45).editable = true;
    list_->column("Disputed", "Disputed", shownText([this] { return money(cur_.w.Disputed.value(), true); }), 90,
                  ui::Align::Right)
        .editable = true;
    list_->icons({"~Checkoff.ico", "~Checkon.ico"});
    list_->onEdit([this](int column, const std::string& typed) { return editCell(column, typed); });
    list_->onRow([this](ui::Row& row) { row.cells[0].icon = tagged(cur_.w.RecordID) ? 2 : 1; });
    list_->onPage(ShadeRows);
    // The filter takes no argument: it judges the row that the source has just put in cur_, the
    // buffer the cells read too.
    src_.setFilter([this] { return showsOnPrintList(cur_); });

    // Status sorts on 99999999 less the date sent, so a higher date gives a lower key: 80001 gives
    // 99919998, ahead of 99919999 for 80000. A waiver not sent has date 0 and the highest key, so
    // it comes last.
    track_.field("VendorID", [](const lien::WaiverRow& r) { return rt::Picture("@n010").format((long long)r.w.VendorID); })
        .field("Name", [](const lien::WaiverRow& r) { return r.vendorName; })
        .field("JobID", [](const lien::WaiverRow& r) { return rt::clip(r.w.JobID.str()); })
        // a click on "Lien Status" sorts by the date sent, the latest first on the first click
        .field("Status", [](const lien::WaiverRow& r) { return rt::Picture("@n010").format(99999999LL - r.w.DateSent); })
        .field("DateSigned", [](const lien::WaiverRow& r) { return rt::Picture("@n010").format((long long)r.w.DateSigned); })
        .order("DateSigned,VendorID")
        .order("VendorID,DateSigned")
        .identity([](const lien::WaiverRow& r) { return int64_t(r.w.RecordID); });
    trackList_ = std::make_unique<ui::Browse>(*this, win["?TrackList"], track_);
    trackList_->column("VendorID", "ID", shownText([this] { return std::to_string(tcur_.w.VendorID); }), 30, ui::Align::Right);
    trackList_->column("Name", "Name", shownText([this] { return tcur_.vendorName; }), 150);
    trackList_->column("JobID", "ID", shownText([this] { return rt::clip(tcur_.w.JobID.str()); }), 40);
    trackList_->column("", "Description", shownText([this] { return tcur_.jobName; }), 170);
    trackList_->column("Status", "Lien Status", shownText([this] { return tcur_.status; }), 110);
    trackList_->column("", "Date Sent", shownText([this] { return shortDate(tcur_.w.DateSent); }), 45);
    trackList_->column("", "Amount", shownText([this] { return money(tcur_.w.Amount.value(), true); }), 90, ui::Align::Right);
    trackList_->column("", "Comments", shownText([this] { return rt::clip(tcur_.w.Comments.str()); }), 120);
    trackList_->group("Vendor", 1, 2);
    trackList_->group("Job", 3, 4);
    // The signed date is tested first, so a waiver both sent and signed takes the signed colours;
    // one with neither date keeps the list's own.
    trackList_->onRow([this](ui::Row& row) {
      if (tcur_.w.DateSigned)
        row.colors(32768, ui::NoColor, 65280);
      else if (tcur_.w.DateSent)
        row.colors(255, ui::NoColor, 14804223);
    });
    trackList_->onPage(ShadeRows);
    list_->headerSort();
    trackList_->headerSort();
    track_.setFilter([this] { return lien::trackingShows(tcur_.w, showNotSent_, showSent_, showReceived_); });

    onNewSelection("?RunSheet", [this] { refresh(); });
    onAccepted("?VendorLocator", [this] { locate(); });
    onAccepted("?Tag", [this] { toggle(); });
    onAccepted("?TagAll", [this] { tagAll(); });
    onAccepted("?UntagAll", [this] {
      tags_.clear();
      refresh();
    });
    onAccepted("?RevTags", [this] { reverse(); });
    onAccepted("?ShowTags", [this] {
      // Each press moves on one state: 0 shows all, 1 tagged only, 2 untagged only, then 0 again.
      showTags_ = (showTags_ + 1) % 3;
      win["?ShowTags"].text(showTags_ == 0 ? "Show All" : showTags_ == 1 ? "Showing Tagged" : "Showing UnTagged");
      refresh();
    });
    // the highlighted row's amount cell opens for editing; Tab moves on to the cutoff date and disputed amount
    onAccepted("?Change", [this] {
      // Columns count from 1 with the icon column included, so 5 is Amount; with no row
      // highlighted selected gives 0 and nothing opens.
      if (list_->selected()) list_->editCell(list_->selected(), 5);
    });
    onAccepted("?TrackChange", [this] { change(trackList_.get(), tcur_); });
    onKey("?TrackList", ui::MouseLeft2, [this] { change(trackList_.get(), tcur_); });
    onAccepted("?Delete", [this] {
      lien_ui::deleteWaivers(tags_);
      reload();
    });
    onAccepted("?Create", [this] {
      LookupAPLien();
      reload();
    });
    for (const char* c : {"?ShowNotYetSent", "?ShowNotYetReceived", "?ShowReceived"}) onAccepted(c, [this] { retrack(); });
    onAccepted("?Print", [this] { print(); });
    onKey("?Print", ui::MouseRight, [this] { PrintMenu([this] { print(); }); });
    onAccepted("?SendTo", [this] { sendTo(); });
    onKey("?TrackList", ui::MouseRight, [this] {
      if (ui::popup("SendTo") == 1) sendTo();
    });
    cancelButton("?Close");
  }
  ui::Level Init() override {
    std::string problem;
    // The settings returned are dropped here; the call brings a settings problem to light when the
    // window opens instead of at the first print.
    lien::readSettings(true, &problem);
    if (!problem.empty()) ui::message(problem, "Lien Waivers", ui::Icon::Exclamation);
    rows_ = lien::waiverRows();
    trackRows_ = rows_;
    if (limit_) {
      for (const auto& r : rows_)
        if (r.w.RecordID == limit_) {
          // A waiver of an earlier run would be filtered out on the opening tab, so the other tab
          // is chosen; tagging it as well lets it print without being tagged by hand. An id that
          // is not on file tags nothing and leaves the list empty.
          if (r.w.CurrentRun == 0) win["?RunSheet"].choose(2);
          tags_.push_back(limit_);
        }
    }
    win["?ShowTags"].text("Show All");
    win["?Print"].alert(ui::MouseRight);
    win["?TrackList"].alert(ui::MouseRight);
    furniture().TagByButton(*list_, "?Tag", 1);
    const ui::Level l = ModuleWindow::Init();
    refresh();
    retrack();
    return l;
  }
  ui::Level Kill() override {
    // print leaves the run marker, 1 or 0, in this shared variable. PrintLienWaiversCust reads the
    // same variable as a customer number, so a 1 left behind could be taken for customer 1.
    DecimalVariable = 0;
    return ModuleWindow::Kill();
  }

 private:
  // The window's control lookup is not const, hence the cast; nothing is changed. Choice 2 is the
  // earlier runs' tab and any other value counts as the recent one.
  bool recentTab() const { return const_cast<LienWaiversWindow*>(this)->win["?RunSheet"].choice() != 2; }
  bool tagged(uint32_t id) const { return std::find(tags_.begin(), tags_.end(), id) != tags_.end(); }
  // the tab's run, the one waiver asked for, and the show-tags state
  bool inView(const lien::WaiverRow& r) const {
    // Both tests must hold: with limit_ set to 41, waiver 41 shows only on the tab that matches
    // its CurrentRun, 1 for recent and 0 for earlier.
    if (limit_ && r.w.RecordID != limit_) return false;
    return r.w.CurrentRun == (recentTab() ? 1 : 0);
  }
  bool showsOnPrintList(const lien::WaiverRow& r) const {
    if (!inView(r)) return false;
    if (showTags_ == 1) return tagged(r.w.RecordID);
    if (showTags_ == 2) return !tagged(r.w.RecordID);
    return true;
  }
  void refresh() {
    // deleting and making waivers are matters of earlier runs: their buttons show on that tab only
    win["?Delete"].hide(recentTab());
    win["?Create"].hide(recentTab());
    src_.reset();
    list_->reset();
  }
  void retrack() {
    // The boxes are read into their flags first, because the order, the filter and the Send To
    // button below all depend on them. The opening flags 1, 1, 0 give order 2, vendor then date
    // signed; ticking Show Received as well, or clearing either of the others, gives order 1, date
    // signed then vendor.
    for (const char* c : {"?ShowNotYetSent", "?ShowNotYetReceived", "?ShowReceived"}) win[c].update();
    // not yet sent and sent-not-received (the opening choice) go by vendor, the others by status
    trackList_->setOrder(showNotSent_ && showSent_ && !showReceived_ ? 2 : 1);
    track_.reset();
    trackList_->resetFromStart();
    bool any = false;
    for (const auto& r : trackRows_)
      if (lien::trackingShows(r.w, showNotSent_, showSent_, showReceived_)) any = true;
    win["?SendTo"].disable(!any);
  }
  void reload() {
    rows_ = lien::waiverRows();
    trackRows_ = rows_;
    // tags of waivers that are gone are dropped
    tags_.erase(std::remove_if(tags_.begin(), tags_.end(),
                               [&](uint32_t id) {
                                 // Without this, a deleted waiver's id would stay in tags_ and go
                                 // to printing. Dropping ids leaves the rest in order: tags 3, 5,
                                 // 9 with 5 gone become 3, 9.
                                 return std::none_of(rows_.begin(), rows_.end(), [&](const auto& r) { return r.w.RecordID == id; });
                               }),
                tags_.end());
    refresh();
    retrack();
  }
  void locate() {
    win["?VendorLocator"].update();
    const uint32_t wanted = uint32_t(std::atol(rt::clip(locator_).c_str()));
    const lien::WaiverRow* best = nullptr;
    // Finds the lowest vendor number at or above the one typed, among rows the list shows. With
    // vendors 12, 30 and 45, typing 20 goes to 30 and typing 50 leaves the list where it is. Empty
    // or non-numeric text counts as 0 and finds the lowest vendor.
    for (const auto& r : rows_)
      if (showsOnPrintList(r) && r.w.VendorID >= wanted && (!best || r.w.VendorID < best->w.VendorID)) best = &r;
    if (!best) return;
    cur_ = *best;
    list_->reposition();
  }
  void toggle() {
    if (!list_->fetchSelected()) return;
    const uint32_t id = cur_.w.RecordID;
    // An untagged id is inserted at its sorted place: 5 goes into 3, 9 as 3, 5, 9, and toggling it
    // again takes it out.
    if (tagged(id))
      tags_.erase(std::remove(tags_.begin(), tags_.end(), id), tags_.end());
    else
      tags_.insert(std::upper_bound(tags_.begin(), tags_.end(), id), id);
    refresh();
  }
  void tagAll() {
    // Starting empty drops tags on the other tab's waivers, so afterwards exactly the rows in view
    // are tagged, including those the show-tags state hides.
    tags_.clear();
    for (const auto& r : rows_)
      if (inView(r)) tags_.push_back(r.w.RecordID);
    std::sort(tags_.begin(), tags_.end());
    refresh();
  }
  void reverse() {
    // The copy is needed because tags_ is emptied before the test. With 3, 5 and 9 in view and 5
    // and 12 tagged, the result is 3 and 9; 12, on the other tab, is dropped as well.
    std::vector<uint32_t> before = tags_;
    tags_.clear();
    for (const auto& r : rows_)
      if (inView(r) && std::find(before.begin(), before.end(), r.w.RecordID) == before.end()) tags_.push_back(r.w.RecordID);
    std::sort(tags_.begin(), tags_.end());
    refresh();
  }
  // Amount (column 5), Cutoff Date (6) and Disputed (7) edited in the list: written at once.
  bool editCell(int column, const std::string& typed) {
    // Columns 5, 6 and 7 become cells 0, 1 and 2; the others are refused before anything is read
    // or written.
    const int cell = column - 5;
    if (cell < 0 || cell > 2) return false;
    std::string problem;
    APLienRecord saved;
    if (!lien::editWaiverCell(cur_.w.RecordID, cell, typed, UserID.str(), problem, &saved)) {
      ui::message(problem, "Lien Waiver", ui::Icon::Exclamation);
      return false;
    }
    // Both vectors hold their own copy of the waiver. Only the record in them is replaced, so the
    // vendor name and job text stay as loaded.
    for (auto* rows : {&rows_, &trackRows_})
      for (auto& r : *rows)
        if (r.w.RecordID == saved.RecordID) r.w = saved;
    cur_.w = saved;
    // the tracking tab lists the same waivers: it shows the edit at once
    track_.reset();
    trackList_->reset();
    return true;
  }
  // row must be the buffer that list fills, as tcur_ is for trackList_: the id is read from it
  // straight after the fetch.
  void change(ui::Browse* list, lien::WaiverRow& row) {
    if (!list->fetchSelected()) return;
    ReadStamp read;
    std::optional<APLienRecord> w = lien::fetchWaiver(row.w.RecordID, &read);
    if (!w) {
      ui::message("The lien waiver is no longer on file; another user may have deleted it.", "Lien Waiver",
                  ui::Icon::Exclamation);
      reload();
      return;
    }
    APLW = *w;
    APLW.setRow(read.row, read.rev);   // the form saves over the waiver as read here
    // The form takes its record from APLW and its mode from this request, so both are set before
    // the call; the reload runs whether or not the form saved.
    ui::GlobalRequest = ui::ChangeRecord;
    UpdateAPLien();
    reload();
  }
  void print() {
    for (const char* c : {"?ConditionalProgress", "?UnconditionalProgress", "?ConditionalFinal", "?UnconditionalFinal"})
      win[c].update();
    DecimalVariable = recentTab() ? 1 : 0;
    // All tags are passed, from either tab; a run filter of 1 holds the printing to the most
    // recent run, and 0 does not narrow it.
    printChosen(ticked(wanted_), tags_, recentTab() ? 1 : 0);
  }
  void sendTo() {
    suite::SendToWindowParametersType p;
    p.Header = "Print Lien Waiver Forms";
    // Each row pushed below has to give its eight texts in this order. Rows go in the order of
    // trackRows_, not in the sort order of the list on screen.
    p.Columns = {{"ID", 30, true}, {"Name", 120, false}, {"Job ID", 40, false}, {"Description", 120, false},
                 {"Lien Status", 80, false}, {"Date Sent", 45, false}, {"Amount", 65, true}, {"Comments", 160, false}};
    for (const auto& r : trackRows_)
      if (lien::trackingShows(r.w, showNotSent_, showSent_, showReceived_))
        p.Q.push_back({std::to_string(r.w.VendorID), r.vendorName, rt::clip(r.w.JobID.str()), r.jobName, r.status,
                       shortDate(r.w.DateSent), money(r.w.Amount.value(), true), rt::clip(r.w.Comments.str())});
    suite::SENDTO_WINDOW(p);
  }

  uint32_t limit_ = 0;
  std::string locator_;
  std::array<uint8_t, 4> wanted_{};
  uint8_t showNotSent_ = 1, showSent_ = 1, showReceived_ = 0;
  int showTags_ = 0;
  std::vector<uint32_t> tags_;  // in id order
  // Members are made in the order declared and destroyed in reverse, so the rows and buffers must
  // come before the sources, and the sources before the browses built on them.
  std::vector<lien::WaiverRow> rows_, trackRows_;
  lien::WaiverRow cur_, tcur_;
  ui::VectorSource<lien::WaiverRow> src_{rows_, cur_};
  ui::VectorSource<lien::WaiverRow> track_{trackRows_, tcur_};
  std::unique_ptr<ui::Browse> list_, trackList_;
};

}  // namespace

void LimitLienWaivers() {
  if (!lien::mayKeepWaivers(UserID.str())) return;
  LienWaiversWindow w;
  w.Run();
}

void PrintLienWaiversCust() {
  // Four blanks are added so that positions 0 to 3 exist even for an empty or short filter: 01
  // becomes 01 and four blanks, which asks for the second type only.
  const std::string filter = ReportFilter.str() + "    ";
  const std::array<bool, 4> wanted = {filter[0] == '1', filter[1] == '1', filter[2] == '1', filter[3] == '1'};
  // The inputs are taken from the globals before anything below runs; DecimalVariable holds the
  // customer number on entry and is overwritten with 1 further down.
  const uint32_t id = uint32_t(GlobalReportLimit);
  // the customer who pays, for the types printed on a designed form
  const uint32_t customer = uint32_t(DecimalVariable.value().scaledTo(0));
  TagQue.free();
  tagId(TagQue, id);
  DecimalVariable = 1;
  // the settings record is only read here: a missing one means layout A for every type
  const lien::Settings settings = lien::readSettings(false);
  if (!settings.found)
    ui::message("The Lien Waivers settings are not on file; the releases print on layout A.", "Lien Waivers",
                ui::Icon::Information);
  lien::ReleaseRequest r;
  r.ids = {id};
  r.runFilter = 1;
  r.payerCustomer = customer;
  lien::printReleases(wanted, settings, r);
}

namespace {

// "Lien Releases of One Waiver" (menu Reports): the releases of one waiver printed as another module
// asks for them, with a customer as the payer of the designed forms when one is named.  Only the
// waivers such a request prints are offered: those of the most recent check run and the customers'.
class OneWaiverWindow : public ModuleWindow<ui::WindowManager> {
 public:
  OneWaiverWindow() : ModuleWindow("Lien Releases of One Waiver", "LienReleasesOfOneWaiver") {
    // The choice of rows is made once, when the window opens; the list is not read again while it
    // is up. A vendor number of 0 marks a customer's waiver, which is taken whatever its run.
    for (auto& r : lien::waiverRows())
      if (r.w.CurrentRun == 1 || r.w.VendorID == 0) rows_.push_back(std::move(r));
    win.prompt("?ListPrompt", "Lien waivers of the most recent check run, and customers' lien waivers:");
    win.list("?List");
    win.group("?TypeGroup", "Release Types");
    win.row();
    releaseTypeChecks(win, wanted_);
    win.end();
    win.end();
    win.row("?CustomerRow", "Customer paying (designed forms):");
    win.entry("?Customer", "", ui::use(customer_, "@n_6b"));
    win.button("?LookupCustomer", "...", "Select a Customer");
    win.string("?CustomerName", shownText([this] { return customerName_; }));
    win.end();
    win.buttons();
    win.button("?Print", "&Print");
    win.button("?Close", "Close");
    win.button("?Help", "&Help");
    win.end();
    src_.field("VendorID", [](const lien::WaiverRow& r) { return rt::Picture("@n010").format((long long)r.w.VendorID); })
        .order("VendorID")
        .identity([](const lien::WaiverRow& r) { return int64_t(r.w.RecordID); });
    list_ = std::make_unique<ui::Browse>(*this, win["?List"], src_);
    list_->column("VendorID", "Vendor ID", shownText([this] { return std::to_string(cur_.w.VendorID); }), 35, ui::Align::Right);
    list_->column("", "Name", shownText([this] {
                   // A customer's waiver has no vendor to name, so for customer 57 the cell reads
                   // Customer 57.
                   return cur_.w.VendorID ? cur_.vendorName : "Customer " + std::to_string(cur_.w.CustomerID);
                 }), 140);
    list_->column("", "Job", shownText([this] { return cur_.jobText; }), 160);
    list_->column("", "Check Number", shownText([this] { return rt::clip(cur_.w.CheckNumber.str()); }), 60);
    list_->column("", "Amount", shownText([this] { return money(cur_.w.Amount.value()); }), 80, ui::Align::Right);
    list_->onPage(ShadeRows);
    onAccepted("?Customer", [this] { customerTyped(); });
    onAccepted("?LookupCustomer", [this] { lookupCustomer(); });
    onKey("?Customer", ui::F2Key, [this] { press("?LookupCustomer"); });
    onAccepted("?Print", [this] { print(); });
    cancelButton("?Close");
  }

 private:
  void lookupCustomer() {
    ARC.CustomerID = customer_;
    ui::GlobalRequest = ui::SelectRecord;
    BROWSEARCUST();
    // The browse leaves its pick in ARC, which counts only when it ended as completed; a cancelled
    // lookup keeps the number already typed.
    if (ui::GlobalResponse == ui::RequestCompleted) customer_ = ARC.CustomerID;
    showCustomer();
  }
  // A customer typed that is not on file opens the customer lookup.
  void customerTyped() {
    // No lookup is opened while the whole window is being accepted; print makes its own check of
    // the customer.
    if (acceptingAll()) return;
    if (customer_ != 0 && !customerOnFile(customer_)) lookupCustomer();
    showCustomer();
  }
  void showCustomer() {
    customerName_.clear();
    if (customer_ != 0) {
      ARC.CustomerID = customer_;
      customerName_ = Access_ARCust.TryFetch(ARCustRecord::KeyCustomerID) == db::Level::Benign ? rt::clip(ARC.CustomerName.str())
                                                                                               : "Customer Not Found";
    }
    win.displayAll();
  }
  void print() {
    win.updateAll();
    const std::array<bool, 4> wanted = ticked(wanted_);
    if (lien_ui::noneChosen(wanted)) return;
    if (!list_->fetchSelected()) {
      ui::message("Highlight the lien waiver whose releases are to print.", "No Lien Waiver", ui::Icon::Information);
      return;
    }
    if (customer_ != 0 && !customerOnFile(customer_)) {
      ui::message("Customer " + std::to_string(customer_) + " is not on file.", "Customer Not Found", ui::Icon::Exclamation);
      select("?Customer");
      return;
    }
    // the request as another module makes it, and the caller's values back afterwards
    const int32_t limit = GlobalReportLimit;
    // PrintLienWaiversCust takes its request from these globals and sets DecimalVariable to 1 on
    // the way, so the old values are kept and put back once it returns.
    const std::string filter = ReportFilter.str();
    const rt::Decimal decimal = DecimalVariable.value();
    GlobalReportLimit = int32_t(cur_.w.RecordID);
    std::string asked;
    // Ticks for the second and fourth types give the text 0101, one place per type in print order.
    for (bool b : wanted) asked += b ? '1' : '0';
    ReportFilter = asked;
    DecimalVariable = rt::Decimal(static_cast<long long>(customer_));
    PrintLienWaiversCust();
    GlobalReportLimit = limit;
    ReportFilter = filter;
    DecimalVariable = decimal;
  }

  std::vector<lien::WaiverRow> rows_;
  lien::WaiverRow cur_;
  ui::VectorSource<lien::WaiverRow> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> list_;
  std::array<uint8_t, 4> wanted_{};
  uint32_t customer_ = 0;
  std::string customerName_;
};

}  // namespace

void LienReleasesOfOneWaiver() {
  if (!lien::mayKeepWaivers(UserID.str())) return;
  OneWaiverWindow w;
  w.Run();
}

void LienWaiversMenu() {
  // A record id left in the global by an earlier caller would narrow the list to one waiver; 0
  // opens it on all.
  GlobalReportLimit = 0;
  LimitLienWaivers();
}

TWKAP_EXPORT("&Reports", 450, "&Lien Waivers", LienWaiversMenu);
TWKAP_EXPORT("", 0, "Print Lien Waiver Forms", LimitLienWaivers);
TWKAP_EXPORT("", 0, "Lien Releases of One Waiver", PrintLienWaiversCust);
TWKAP_EXPORT("&Reports", 453, "Lien Releases of &One Waiver", LienReleasesOfOneWaiver);

}  // namespace twkap
