// The small lien-waiver windows: the waiver form, a waiver from an earlier payment, and deleting
// waivers.
#include "twkap/lien_waivers/windows/lien_windows.h"

#include <algorithm>
#include <functional>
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
#include "twkap/shared/record_work.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "suite/vendor_services/windows/send_to.h"
#include "ui/browse.h"
#include "ui/form.h"
#include "ui/services.h"

namespace twkap {

namespace {

using lien_ui::money;
using lien_ui::printChosen;
using lien_ui::shortDate;
using lien_ui::shownText;

// The calendar button of a date entry: it takes what was typed, opens the calendar "Select a Date"
// on the entry's date (today when blank), and a date picked there replaces the entry's (then
// `picked` runs); no date picked leaves the entry as it was.  F2 in the entry presses the button.
template <class W>
void dateCalendar(W& w, const char* entry, const char* button, int32_t& date, std::function<void()> picked = {}) {
  // The entry and its button are tied together first; the handler below then does the work for a
  // click and for F2 alike.
  w.furniture().SetCalendarButton(entry, button);
  // The handler keeps references to the window and to the date, so the date must live as long as
  // the window does; the callers here pass members of the window or fields of the global APLW
  // record.
  w.onAccepted(button, [&w, entry, button, &date, picked] {
    // F2 reaches this handler too, so the button's disabled state is tested here; without the test
    // a date could be changed on a waiver opened for viewing.
    if (w.win[button].disabled()) return;
    // The typed text must reach `date` before the calendar opens on it, or the calendar would
    // start from the value held before the typing.
    w.win[entry].update();
    // Zero stands for a blank date on the way in and for no date picked on the way out, hence the
    // two tests around this call.
    const int chosen = ui::calendar(date ? date : rt::today(), "Select a Date");
    if (!chosen) return;
    date = chosen;
    w.win[entry].display();
    if (picked) picked();
  });
}

// ---- the waiver form -----------------------------------------------------------------------------

class LienForm : public ModuleWindow<ui::Form> {
 public:
  // The entries are bound straight to the global APLW record, so the waiver to be shown must
  // already be in APLW when the form is built.
  LienForm() : ModuleWindow("", "UpdateAPLien", "Form APLien") {
    auto& w = APLW;
    win.group("?InfoGroup", "Lien Waiver Information");
    win.row("", "Vendor:");
    // The text is fetched through the lambda when it is shown, because vendorString_ is still
    // empty here and is filled in Init; the job's text below works the same way.
    win.string("?VendorString", shownText([this] { return vendorString_; }));
    win.end();
    win.row("", "Job:");
    win.string("?JobString", shownText([this] { return jobString_; }));
    win.end();
    win.entry("?APLW:CheckNumber", "Check Number:", ui::use(w.rec().CheckNumber, "@s20"));
    win.entry("?APLW:CheckDate", "Check Date:", ui::use(w.rec().CheckDate, "@d01b"));
    win.entry("?APLW:Amount", "Amount", ui::use(w.rec().Amount, "@n-21.2"));
    win.row("", "Cutoff Date");
    win.entry("?APLW:CutoffDate", "", ui::use(w.rec().CutoffDate, "@d01b"));
    win.button("?CalendarCutoff", "...");
    win.end();
    win.row("", "Date Sent");
    win.entry("?APLW:DateSent", "", ui::use(w.rec().DateSent, "@d01b"));
    win.button("?CalendarSent", "...");
    win.end();
    win.row("", "Date Signed");
    win.entry("?APLW:DateSigned", "", ui::use(w.rec().DateSigned, "@d01b"));
    win.button("?CalendarSigned", "...");
    win.end();
    win.text("?APLW:Comments", "Comments", ui::use(w.rec().Comments, "@s300"));
    win.end();
    win.group("?PrintGroup", "Lien Waiver Form Printing");
    win.row();
    // The boxes stand in reading order for the user, not in the order of wanted_: the subscripts
    // run 1, 3 on this row and 0, 2 on the next. The subscript, not the place on screen, decides
    // which release is printed.
    win.check("?ConditionalProgress", "Conditional Progress", ui::use(wanted_[1], "@n1"));
    win.check("?UnconditionalProgress", "Unconditional Progress", ui::use(wanted_[3], "@n1"));
    win.end();
    win.row();
    win.check("?ConditionalFinal", "Conditional Final", ui::use(wanted_[0], "@n1"));
    win.check("?UnconditionalFinal", "Unconditional Final", ui::use(wanted_[2], "@n1"));
    win.button("?Print", "Print");
    win.end();
    win.end();
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.end();
    okButton("?OK");
    cancelButton("?Cancel");
    onAccepted("?Print", [this] { print(); });
  }
  // Builds the two heading texts and ties the calendars to the record's dates before the base Init
  // runs. Vendor 12 shows as "(12) " and the vendor's name; a waiver with a blank job shows
  // "None".
  ui::Level Init() override {
    const APLienRecord& w = APLW.rec();
    vendorString_ = "(" + std::to_string(w.VendorID) + ") " + vendorName(w.VendorID);
    jobString_ = rt::clip(w.JobID.str()).empty() ? "None" : "(" + rt::clip(w.JobID.str()) + ") " + jobName(w.JobID.str());
    APLienRecord& r = APLW.rec();
    dateCalendar(*this, "?APLW:CutoffDate", "?CalendarCutoff", r.CutoffDate);
    dateCalendar(*this, "?APLW:DateSent", "?CalendarSent", r.DateSent);
    dateCalendar(*this, "?APLW:DateSigned", "?CalendarSigned", r.DateSigned);
    const ui::Level l = ModuleWindow::Init();
    // When viewing, the calendar buttons are disabled along with their entries, since a calendar
    // writes its date to the record itself and would get round a disabled entry.
    if (request == ui::ViewRecord)
      for (const char* c : {"?APLW:Amount", "?APLW:CutoffDate", "?APLW:DateSent", "?APLW:DateSigned", "?CalendarCutoff",
                            "?CalendarSent", "?CalendarSigned", "?Print"})
        win[c].disable();
    return l;
  }
  std::string ActionMessage() const override {
    switch (request) {
      case ui::ViewRecord: return "View Record";
      case ui::InsertRecord: return "Adding a Lien Waiver";
      case ui::ChangeRecord: return "Changing a Lien Waiver";
      default: return {};
    }
  }
  // False tells the frame that the change did not go through; the reason saveWaiver gives in
  // `problem` is shown first. The stamp of APLW goes along with the record's values.
  bool ChangeAction() override {
    std::string problem;
    if (lien::saveWaiver(APLW.rec(), UserID.str(), problem, stampOf(APLW))) return true;
    ui::message(problem, "Lien Waiver", ui::Icon::Exclamation);
    return false;
  }
  // Adds from a copy, so whatever addWaiver sets in the record it is given does not reach the
  // bound entries when the add is refused. A user who may not keep waivers is refused without a
  // message from here.
  bool InsertAction() override {
    if (!lien::mayKeepWaivers(UserID.str())) return false;
    APLienRecord typed = APLW.rec();
    std::string problem;
    if (!lien::addWaiver(typed, UserID.str(), problem)) {
      ui::message(problem, "Lien Waiver", ui::Icon::Exclamation);
      return false;
    }
    // The id is taken back from the copy; without it APLW would not point to the new waiver, and
    // print() and the caller go by that id.
    APLW.RecordID = typed.RecordID;
    return true;
  }

 private:
  // Prints this waiver's releases from the values on file; nothing on screen is written by
  // printing, so Cancel still leaves the waiver as it was.
  void print() {
    // Takes over just the four boxes, as a box's state is needed in wanted_ before the list of
    // releases is put together.
    for (const char* c : {"?ConditionalProgress", "?UnconditionalProgress", "?ConditionalFinal", "?UnconditionalFinal"})
      win[c].update();
    // The waiver is handed over by its record id, not by its values, which is why unsaved typing
    // does not appear on the printed release. The four flags go in the order of wanted_.
    printChosen({wanted_[0] != 0, wanted_[1] != 0, wanted_[2] != 0, wanted_[3] != 0}, {APLW.RecordID}, APLW.CurrentRun);
  }
  std::string vendorString_, jobString_;
  // Conditional final, conditional progress, unconditional final, unconditional progress, in that
  // order; printChosen is given the flags in the same order, so the two must change together.
  std::array<uint8_t, 4> wanted_{};
};

// ---- a waiver from an earlier payment ------------------------------------------------------------

class PreviousPaymentWindow : public ModuleWindow<ui::WindowManager> {
 public:
  PreviousPaymentWindow() : ModuleWindow("Create a Lien Waiver from a Previous Payment", "LookupAPLien") {
    // The two dates are set so that the first load() finds since_ earlier than loadedSince_ and
    // reads the whole span between them: from 360 days back to 360 days ahead, which takes in
    // payments dated after today.
    since_ = rt::today() - 360;
    loadedSince_ = rt::today() + 360;
    win.list("?List");
    win.row();
    win.entry("?LOC:CutoffDate", "Payments issued since", ui::use(since_, "@d01b"));
    win.button("?Calendar", "...");
    win.end();
    win.buttons();
    win.button("?Select", "&Select");
    win.button("?Close", "&Close");
    win.end();
    // These are the values the list sorts by, not those it shows. Ids and dates are padded with
    // zeros to ten places so that they sort rightly as text: 9 becomes 0000000009 and comes before
    // 0000000010, where a plain "9" would follow "10". The amount sorts as a number of cents, and
    // rowId tells the rows apart.
    src_.field("LPQVendorID", [](const lien::PreviousPayment& p) { return rt::Picture("@n010").format((long long)p.vendorId); })
        .field("LPQVendorName", [](const lien::PreviousPayment& p) { return p.vendorName; })
        .field("LPQCheckNo", [](const lien::PreviousPayment& p) { return p.checkNo; })
        .field("LPQDate", [](const lien::PreviousPayment& p) { return rt::Picture("@n010").format((long long)p.date); })
        .numericField("LPQAmount", [](const lien::PreviousPayment& p) { return double(p.amountCents); })
        .field("LPQJobID", [](const lien::PreviousPayment& p) { return p.jobId; })
        .field("LPQJobName", [](const lien::PreviousPayment& p) { return p.jobName; })
        .order("-LPQDate,LPQCheckNo")
        .identity([](const lien::PreviousPayment& p) { return int64_t(p.rowId); });
    // The source puts the row being worked on into cur_, and the columns read cur_ for their text;
    // so the columns show readable values while the sorting uses the padded ones above.
    brw_ = std::make_unique<ui::Browse>(*this, win["?List"], src_);
    brw_->column("LPQVendorID", "ID", shownText([this] { return std::to_string(cur_.vendorId); }), 30, ui::Align::Right);
    brw_->column("LPQVendorName", "Name", shownText([this] { return cur_.vendorName; }), 150);
    brw_->column("LPQCheckNo", "Check #", shownText([this] { return cur_.checkNo; }), 60);
    // The mark in this heading matches the opening order, latest date first; sortBy() rewrites it
    // when the order changes.
    brw_->column("LPQDate", "Date[-]", shownText([this] { return shortDate(cur_.date); }), 45);
    // The amount is kept in whole cents and gets its two decimals here: 123456 shows as 1,234.56
    // or in whatever form money() gives that value.
    brw_->column("LPQAmount", "Amount",
                 shownText([this] { return money(rt::Decimal::fromScaled(cur_.amountCents, 2)); }), 70, ui::Align::Right);
    brw_->column("LPQJobID", "Job ID", shownText([this] { return cur_.jobId; }), 45);
    brw_->column("LPQJobName", "Job Name", shownText([this] { return cur_.jobName; }), 150);
    brw_->group("Vendor", 1, 2);
    brw_->onPage(ShadeRows);
    // A typed date reloads the list here; a date picked in the calendar does so through the
    // `picked` function given to dateCalendar in Init.
    onAccepted("?LOC:CutoffDate", [this] { load(); });
    onAccepted("?Select", [this] { choose(); });
    onKey("?List", ui::MouseLeft2, [this] { choose(); });
    cancelButton("?Close");
  }
  // The rows are read before the base Init, so the list has its payments when the window starts.
  ui::Level Init() override {
    load();
    dateCalendar(*this, "?LOC:CutoffDate", "?Calendar", since_, [this] { load(); });
    return ModuleWindow::Init();
  }

  // A header click sorts by its column: ascending, or descending when the column was ascending;
  // the vendor and job columns then go by date, latest first.  Shift+click goes back to the
  // opening order (latest date first).
  ui::Level TakeEvent() override {
    // For a header press the low 16 bits of keyCode() hold the column and the bits above them the
    // mouse key, with the Shift flag higher still. A double click is left to the base class; other
    // presses are handled here and not passed on, so the base does not act on them as well.
    if (event() == ui::Event::HeaderPressed && field("?List") && ((keyCode() >> 16) & 0xFF) != ui::MouseLeft2) {
      sortBy(keyCode() & 0xFFFF, ((keyCode() >> 16) & ui::ShiftKey) != 0);
      return ui::Level::Benign;
    }
    return ModuleWindow::TakeEvent();
  }

 private:
  // Both tables are read with column - 1 and must keep the order in which the constructor adds the
  // columns; a new column also changes the limit 7 and the column numbers tested in sortBy().
  static constexpr const char* kFields[] = {"LPQVendorID", "LPQVendorName", "LPQCheckNo", "LPQDate",
                                            "LPQAmount",   "LPQJobID",      "LPQJobName"};
  static constexpr const char* kHeads[] = {"ID", "Name", "Check #", "Date", "Amount", "Job ID", "Job Name"};
  // Works out the new order text and the heading marks. `opening` restores the opening order, for
  // which the preset values mark column 4, the date, as descending.
  void sortBy(int column, bool opening) {
    if (column < 1 || column > 7) return;
    std::string order;
    int marked = 4;
    bool descending = true;
    if (opening) {
      order = "-LPQDate,LPQCheckNo";
      // No column counts as sorted now, so the next plain click on any heading, the date's
      // included, starts ascending.
      sorted_ = 0;
    } else {
      // Descending only if this same column was last sorted ascending: three clicks on column 3
      // give ascending, descending, ascending, and a click on another column starts ascending
      // again.
      descending = sorted_ == column && !sortedDown_;
      marked = column;
      const std::string f = kFields[column - 1];
      // Text columns sort without regard to case; the amount is numeric and goes in bare. A first
      // click on the name gives "+UPPER(LPQVendorName),-LPQDate", so one vendor's payments stand
      // latest first.
      order = std::string(descending ? "-" : "+") + (column == 5 ? f : "UPPER(" + f + ")");
      if (column == 1 || column == 2 || column == 6 || column == 7) order += ",-LPQDate";
      sorted_ = column;
      sortedDown_ = descending;
    }
    // Every heading is rewritten, not just the new one, so that the mark of the earlier sort
    // column goes away.
    for (int c = 1; c <= 7; ++c)
      brw_->setHeaderText(c, std::string(kHeads[c - 1]) + (c == marked ? (descending ? "[-]" : "[+]") : ""));
    brw_->setOrderText(order);
  }
  int sorted_ = 0;
  bool sortedDown_ = false;

  // Moving the date later drops rows; moving it earlier reads only the payments of the gap.
  void load() {
    // loadedSince_ is the date from which rows_ is filled. With equal dates nothing is dropped or
    // read, yet the list is still refreshed. A blank entry is 0, hence earlier than the loaded
    // date, and asks for payments from 0 on.
    win.busy(true);
    if (since_ > loadedSince_) {
      // A payment dated on since_ itself stays.
      rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.date < since_; }), rows_.end());
    } else if (since_ < loadedSince_) {
      // Row ids are given out here and must differ within the list, as the browse knows a row by
      // its id. Counting goes on from the highest id still held: if that is 41, the next payment
      // gets 42; with an empty list it starts at 1.
      uint32_t next = 0;
      for (const auto& r : rows_) next = std::max(next, r.rowId);
      for (auto& p : lien::previousPayments(since_, loadedSince_)) {
        p.rowId = ++next;
        rows_.push_back(std::move(p));
      }
    }
    // Must come after the read above, which uses the old value as the far end of the gap.
    loadedSince_ = since_;
    // rows_ has changed beneath the source and the browse, so the source is reset first and the
    // browse then refilled from it.
    src_.reset();
    brw_->resetFromStart();
    win.busy(false);
  }
  void choose() {
    // Fetching the selected row fills cur_, from which the waiver is made; with no row to fetch
    // nothing happens.
    if (!brw_->fetchSelected()) return;
    std::string problem;
    // On failure the window stays open for another choice; a failure that comes with no text is
    // passed over silently.
    if (!lien::createFromPayment(cur_, UserID.str(), problem)) {
      if (!problem.empty()) ui::message(problem, "Lien Waiver", ui::Icon::Exclamation);
      return;
    }
    // Tells the caller that a waiver was made, as opposed to the window being closed without one.
    response = ui::RequestCompleted;
    close();
  }
  int32_t since_ = 0, loadedSince_ = 0;
  std::vector<lien::PreviousPayment> rows_;
  lien::PreviousPayment cur_;
  // Declared after rows_ and cur_, which it is built on, and before brw_, which uses it: members
  // are made in this order and destroyed in reverse, so the browse goes first.
  ui::VectorSource<lien::PreviousPayment> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

}  // namespace

namespace lien_ui {
namespace {

// ---- deleting --------------------------------------------------------------------------------------

class DeleteWindow : public ModuleWindow<ui::WindowManager> {
 public:
  // The tags are the caller's own list, held by reference: it must outlive the window, and
  // proceed() removes the deleted ids from it.
  explicit DeleteWindow(std::vector<uint32_t>& tags) : ModuleWindow("Delete Lien Waivers", "LimitLienDelete"), tags_(tags) {
    win.prompt("?Prompt", "Delete printed lien waivers with the following limitations:");
    win.check("?DeleteTagged", "Delete Tagged Lien Waiver Records", ui::use(deleteTagged_, "@n1"));
    win.group("?Selections", "");
    win.check("?SelectDates", "Select Dates:", ui::use(selectDates_, "@n1"));
    win.group("?Dates", "Dates");
    win.option("?DateType", "", ui::use(dateType_, "@s1"));
    win.radio("?DateType:C", "Limit by Check Date", "C");
    win.radio("?DateType:U", "Limit by Cutoff Date", "U");
    win.end();
    win.row();
    win.entry("?DateFrom", "From", ui::use(range_.dateFrom, "@d01b"));
    win.button("?CalendarFrom", "...");
    win.entry("?DateTo", "To", ui::use(range_.dateTo, "@d01b"));
    win.button("?CalendarTo", "...");
    win.end();
    win.end();
    win.check("?SelectVendors", "Select Vendors:", ui::use(selectVendors_, "@n1"));
    win.group("?Vendors", "Vendors");
    win.row();
    win.entry("?VendorFrom", "From", ui::use(range_.vendorFrom, "@n_6b"));
    win.button("?LookupVendorFrom", "...");
    win.entry("?VendorTo", "To", ui::use(range_.vendorTo, "@n_6b"));
    win.button("?LookupVendorTo", "...");
    win.end();
    win.end();
    win.check("?SelectJobs", "Select Jobs:", ui::use(selectJobs_, "@n1"));
    win.group("?Jobs", "Jobs");
    win.row();
    win.entry("?JobFrom", "From", ui::use(range_.jobFrom, "@s10")).upper();
    win.button("?LookupJobFrom", "...");
    win.entry("?JobTo", "To", ui::use(range_.jobTo, "@s10")).upper();
    win.button("?LookupJobTo", "...");
    win.end();
    win.end();
    win.end();
    win.buttons();
    win.button("?Proceed", "Proceed");
    win.button("?Close", "Close");
    win.end();
    // Each of these boxes switches a part of the window on or off, so the state is worked out
    // afresh whenever one is changed.
    for (const char* c : {"?DeleteTagged", "?SelectDates", "?SelectVendors", "?SelectJobs"}) onAccepted(c, [this] { enable(); });
    onAccepted("?LookupVendorFrom", [this] { lookupVendor("?VendorFrom", range_.vendorFrom); });
    onAccepted("?LookupVendorTo", [this] { lookupVendor("?VendorTo", range_.vendorTo); });
    onAccepted("?LookupJobFrom", [this] { lookupJob("?JobFrom", range_.jobFrom); });
    onAccepted("?LookupJobTo", [this] { lookupJob("?JobTo", range_.jobTo); });
    onAccepted("?VendorFrom", [this] { vendorAccepted("?VendorFrom", range_.vendorFrom); });
    onAccepted("?VendorTo", [this] { vendorAccepted("?VendorTo", range_.vendorTo); });
    onAccepted("?JobFrom", [this] { jobAccepted("?JobFrom", range_.jobFrom); });
    onAccepted("?JobTo", [this] { jobAccepted("?JobTo", range_.jobTo); });
    onKey("?VendorFrom", ui::F2Key, [this] { press("?LookupVendorFrom"); });
    onKey("?VendorTo", ui::F2Key, [this] { press("?LookupVendorTo"); });
    onKey("?JobFrom", ui::F2Key, [this] { press("?LookupJobFrom"); });
    onKey("?JobTo", ui::F2Key, [this] { press("?LookupJobTo"); });
    onAccepted("?Proceed", [this] { proceed(); });
    cancelButton("?Close");
  }
  ui::Level Init() override {
    dateCalendar(*this, "?DateFrom", "?CalendarFrom", range_.dateFrom);
    dateCalendar(*this, "?DateTo", "?CalendarTo", range_.dateTo);
    const ui::Level l = ModuleWindow::Init();
    // Run once after the base Init so that the groups start disabled, matching boxes that all
    // start unticked.
    enable();
    return l;
  }

 private:
  // The boxes are read first, as the groups follow their values. Deleting by tags turns off the
  // whole selection group, because proceed() then makes no use of the ranges.
  void enable() {
    for (const char* c : {"?DeleteTagged", "?SelectDates", "?SelectVendors", "?SelectJobs"}) win[c].update();
    win["?Selections"].disable(deleteTagged_ != 0);
    win["?Dates"].disable(!selectDates_);
    win["?Vendors"].disable(!selectVendors_);
    win["?Jobs"].disable(!selectJobs_);
  }
  // The global request must be set right before the browse is called and the response read right
  // after. APV carries the id both ways: the present value in, the picked one out. A cancelled
  // lookup leaves `value` alone.
  void lookupVendor(const char* entry, uint32_t& value) {
    APV.VendorID = value;
    ui::GlobalRequest = ui::SelectRecord;
    BrowseAPVendor();
    if (ui::GlobalResponse == ui::RequestCompleted) value = APV.VendorID;
    win[entry].display();
  }
  // A vendor id typed: one not on file opens the vendor lookup; a cancelled lookup keeps the entry.
  void vendorAccepted(const char* entry, uint32_t& value) {
    // No lookup opens while the window is accepting all its entries at once, nor for a blank
    // entry, whose value is 0.
    if (acceptingAll() || value == 0) return;
    if (vendorOnFile(value)) return;
    ui::GlobalRequest = ui::SelectRecord;
    BrowseAPVendor();
    // A picked vendor replaces the typed id; otherwise the cursor goes back to the entry with the
    // typed id still in it.
    if (ui::GlobalResponse == ui::RequestCompleted) value = APV.VendorID;
    else select(entry);
    win[entry].display();
  }
  // Works as lookupVendor does, through the global JCH record; the id is clipped on its way back
  // so that no trailing blanks enter the range.
  void lookupJob(const char* entry, std::string& value) {
    JCH.JobID = value;
    ui::GlobalRequest = ui::SelectRecord;
    BROWSEJCHEADER();
    if (ui::GlobalResponse == ui::RequestCompleted) value = rt::clip(JCH.JobID.str());
    win[entry].display();
  }
  // A job typed: not a job id, it is looked for in the jobs' ids and names (one found is taken,
  // several are offered to choose from); a short id is padded with '0' to the company's job ids;
  // one still not on file opens the job lookup.
  void jobAccepted(const char* entry, std::string& value) {
    if (acceptingAll()) return;
    value = rt::upper(rt::clip(value));
    // An exact job id is taken as it is; the search through ids and names runs only when there is
    // none.
    if (!value.empty() && !lien::jobOnFile(value)) {
      const std::vector<std::string> found = lien::jobsMatching(value);
      std::string line;
      if (found.size() == 1) {
        line = found[0];
      } else if (found.size() > 1) {
        // The menu's lines are joined with "|", and the choice comes back counted from 1, so
        // choice 2 is found[1]. A result outside the list counts as no choice, and the user
        // returns to the entry.
        std::string menu;
        for (const auto& f : found) menu += (menu.empty() ? "" : "|") + f;
        const int n = ui::popup(menu);
        if (n >= 1 && n <= int(found.size())) line = found[size_t(n - 1)];
        if (line.empty()) {
          select(entry);
          return;
        }
      }
      // A match reads as id, " - ", name, and what stands before the first " - " is taken: "1234 -
      // Main Street" gives "1234". A line without that separator is taken whole.
      if (!line.empty()) value = rt::clip(line.substr(0, line.find(" - ")));
    }
    // When the company's job id length is 0, ten places are used, the same as the entry's picture
    // allows.
    value = lien::paddedJobId(value, JobIDLen ? JobIDLen : 10);
    win[entry].display();
    if (value.empty() || lien::jobOnFile(value)) return;
    // The lookup writes `value` itself when a job is picked, so testing the file again tells a
    // pick from a cancel; after a cancel the cursor goes back to the entry.
    lookupJob(entry, value);
    if (!lien::jobOnFile(value)) select(entry);
  }
  void proceed() {
    // Takes in every entry first, so that a value typed but not yet accepted counts in what is
    // deleted.
    win.updateAll();
    // Anything but the first button, Yes, leaves the window open with nothing deleted.
    if (ui::message("Are you sure you want to delete lien waiver records from previous check runs?", "Confirm Delete",
                    ui::Icon::Question, "&Yes|&No") != 1)
      return;
    if (deleteTagged_ && tags_.empty()) {
      ui::message("No Lien Waiver Records have been tagged.", "Nothing to Remove", ui::Icon::Information);
      return;
    }
    // The limits keep their typed values when their box is unticked, so these flags tell
    // deleteRange which of them apply; an empty date type counts as the check date.
    range_.dates = selectDates_;
    range_.dateType = dateType_.empty() ? 'C' : dateType_[0];
    range_.vendors = selectVendors_;
    range_.jobs = selectJobs_;
    win.busy(true);
    // One way or the other, never both: with the tag box ticked the ranges are not passed at all.
    lien::DeleteResult r = deleteTagged_ ? lien::deleteTagged(tags_, UserID.str()) : lien::deleteRange(range_, UserID.str());
    win.busy(false);
    if (!r.done) {
      ui::message((r.problem.empty() ? std::string("The lien waivers were not deleted.") : r.problem) +
                      "|Nothing was deleted.",
                  "Delete Lien Waivers", ui::Icon::Exclamation);
      return;
    }
    // Only ids reported as deleted leave the caller's list; the others remain tagged.
    for (uint32_t id : r.deletedIds) tags_.erase(std::remove(tags_.begin(), tags_.end(), id), tags_.end());
    std::string text = "The program has deleted " + std::to_string(r.deleted) + " Lien Waivers.";
    if (r.missing) text += "|" + std::to_string(r.missing) + " tagged waiver(s) had already been deleted by another user.";
    ui::message(text, "Process Complete", ui::Icon::Information);
    response = ui::RequestCompleted;
    close();
  }
  std::vector<uint32_t>& tags_;
  uint8_t deleteTagged_ = 0, selectDates_ = 0, selectVendors_ = 0, selectJobs_ = 0;
  std::string dateType_ = "C";
  lien::DeleteRange range_;
};

}  // namespace

// Runs the window on the caller's list. Closing it without deleting leaves the list unchanged;
// after a deletion it holds the ids that remain.
void deleteWaivers(std::vector<uint32_t>& tags) {
  DeleteWindow w(tags);
  w.Run();
}

}  // namespace lien_ui

void UpdateAPLien() {
  // The response is set by hand because no window runs to set it; a caller would otherwise read
  // the answer left by an earlier window.
  if (!lien::mayKeepWaivers(UserID.str())) {
    ui::GlobalResponse = ui::RequestCancelled;
    return;
  }
  LienForm f;
  f.Run();
}

void LookupAPLien() {
  if (!lien::mayKeepWaivers(UserID.str())) return;
  PreviousPaymentWindow w;
  w.Run();
}

// Works on a copy of the tagged ids and then rebuilds the tag queue from what is left: with 1, 2
// and 3 tagged and 2 deleted, the queue ends with 1 and 3. If the window is just closed, the same
// ids are tagged again.
void LimitLienDelete() {
  if (!lien::mayKeepWaivers(UserID.str())) return;
  std::vector<uint32_t> tags;
  for (const TagQueRecord& t : TagQue) tags.push_back(t.ID);
  lien_ui::deleteWaivers(tags);
  // The queue is emptied before the remaining ids are put back, or the deleted waivers would stay
  // tagged.
  TagQue.free();
  for (uint32_t id : tags) tagId(TagQue, id);
}

TWKAP_EXPORT("", 0, "Lien Waiver", UpdateAPLien);
TWKAP_EXPORT("", 0, "Lien Waiver from a Previous Payment", LookupAPLien);
TWKAP_EXPORT("", 0, "Delete Lien Waivers", LimitLienDelete);

}  // namespace twkap
