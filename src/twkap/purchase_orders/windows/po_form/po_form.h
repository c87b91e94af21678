// The purchase order form as a frame with one part per group and tab.  The frame keeps what belongs
// to the whole PO (the request, the company settings read once, the PO and its lines as they stand,
// the totals, the save); each part declares its controls, makes its list, wires its buttons and
// keeps its own values.  The line form, the small dialogs, duplication and search have files of
// their own and share the helpers below.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/windows/pick_window.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap::po_form {

using vendor_ui::decimal;
using vendor_ui::greenBar;
using vendor_ui::shown;
using vendor_ui::text;

std::string money(const rt::Decimal& d, const char* pic);
inline std::string clip(const std::string& s) { return rt::clip(s); }
using twkap::vendorName;   // blank for none or one not on file

// A line of the form with a number of its own while it is not stored.
struct FormLine {
  int64_t key = 0;
  PODetailRecord rec;
  po::Commitment stored;   // what the stored line holds on its budget line (budget test)
};

// ---- dates with their calendar buttons -------------------------------------------------------------

// A date of the PO or of a line: its entry, prompt and calendar button, and the company's setting
// that shows it (0: always shown).
template <class R>
struct DateSpin {
  const char* entry;
  const char* prompt;
  const char* button;
  int32_t R::*field;
  uint8_t SystemsRecord::*shownBy;
};
const std::vector<DateSpin<POMasterRecord>>& poDates();
const std::vector<DateSpin<PODetailRecord>>& lineDates();
// The calendar button ("Select a Date") of a date entry: it takes what was typed, shows the
// calendar at that date (today when blank) and a date picked there becomes the entry's.  F2 in the
// date presses it; the window's other date keys come with its furniture.
template <class W>
void calendarButton(W& w, const char* entry, const char* button, int32_t& date) {
  w.win.button(button, "", "Select a Date").icon("calendar.ico");
  w.furniture().SetCalendarButton(entry, button);
  w.onAccepted(button, [&w, entry, &date] {
    w.win[entry].update();
    if (const int chosen = ui::calendar(date ? date : rt::today(), "Select a Date")) date = chosen;
    w.win[entry].display();
    w.select(entry);
  });
}
// Lays the dates out, each beside its calendar button.
template <class W, class R>
void dateSpins(W& w, R& rec, const std::vector<DateSpin<R>>& dates) {
  for (const auto& d : dates) {
    w.win.row(std::string(d.entry) + "Row", "");
    w.win.entry(d.entry, d.prompt, ui::use(rec.*d.field, "@d1b"));
    calendarButton(w, d.entry, d.button, rec.*d.field);
    w.win.end();
  }
}
// Hides the dates the company does not use (and every date when `all`).
template <class W, class R>
void hideDates(W& w, const std::vector<DateSpin<R>>& dates, const SystemsRecord& sys, bool all = false) {
  for (const auto& d : dates) {
    const bool hidden = all || (d.shownBy && sys.*d.shownBy == 0);
    for (const std::string& eq : {std::string(d.entry) + "Row", std::string(d.entry), std::string(d.button)}) w.win[eq].hide(hidden);
  }
}

// ---- small pick lists ------------------------------------------------------------------------------

// Runs a select list; true when a record was chosen (left in its file's buffer).
bool chooseFrom(void (*list)());
// The important notes of a job or an item, one message each, under the bell picture; item notes
// each come after the warning beep.
void showNotes(const std::vector<std::string>& notes, const char* title, bool beepEach = false);
// The module-wide list of the vendors that rank before the PO's vendor for the item of the line
// last priced ("Higher Priority Vendors").
std::vector<po::PriorityVendor>& PriorityQ();

// A reaction to a field the user typed in, left out of the window's accept-all pass before OK.
template <class Window>
void onTypedIn(Window& w, const std::string& eq, std::function<void()> fn) {
  w.onAccepted(eq, [&w, fn = std::move(fn)] {
    if (!w.acceptingAll()) fn();
  });
}

// A job on file takes the PO's transactions unless it is closed; an inactive one once the user
// confirms it.
bool jobTakesTransactions(const std::string& job, const po::JobState& j);

// ---- the windows the form opens ----------------------------------------------------------------

// "Item Price": a vendor's price of an item, stored on OK; true when stored.
bool PriceDialog(INVendorRecord& r, bool add);
// "Over Budget!": the budget test of a line; true when the user continues.
bool OverBudgetContinue(const po::BudgetTest& t);
// "Shipping Information": the address, contact, instructions and carrier as the user types them.
bool ShipToDialog(POMasterRecord& h);
// "Purchase Order Note": a note's heading and text; true on OK.
bool NoteDialog(std::string& heading, std::string& text);
// The line form on `line` (insert, change or view), the company's settings as the PO form read
// them; true when OK took the line.  `newVendor`: a priority vendor chosen for the line, 0 for none.
bool LineDialog(PODetailRecord& line, int req, uint32_t vendor, const po::Commitment& stored, uint32_t& newVendor, bool viewOnly,
                const SystemsRecord& company);

// ---- the form of parts -------------------------------------------------------------------------

class POForm;

// One group or tab of the form.  The frame calls each part in layout order.
class POFormPart {
 public:
  explicit POFormPart(POForm& form);
  virtual ~POFormPart() = default;
  POFormPart(const POFormPart&) = delete;
  POFormPart& operator=(const POFormPart&) = delete;

  virtual void Build() = 0;      // the part's controls, where the frame has placed it
  virtual void Lists() {}        // the part's list, once every control exists
  virtual void Wire() {}         // handlers of the part's controls
  virtual void Open() {}         // the window opened: the part's controls shaped for the request and company
  virtual void Derive() {}       // a PO was put on the form: the part's own values from it
  virtual void Complete() {}     // before a save: the PO from the part's own values
  virtual void Reload() {}       // the stored PO's children read again
  virtual void Loaded() {}       // every tab read again and captioned
  virtual void Sized() {}        // the window changed its size
  virtual bool Dropped(const std::vector<std::string>& /*files*/) { return false; }
  virtual const char* InsertButton() const { return nullptr; }  // what Insert presses on this tab

 protected:
  POForm& form;
  ui::Window& win;
  bool field(const std::string& eq) const;
  void press(const std::string& eq);
  void select(const std::string& eq);
  bool acceptingAll() const;
  bool isOpen() const;
  void onAccepted(const std::string& eq, std::function<void()> fn);
  void onKey(const std::string& eq, int key, std::function<void()> fn);
  void onNewSelection(const std::string& eq, std::function<void()> fn);
  void totals();
  void captions();
  void loadTabs();
};

// The parts, each in its own file: the three header groups, the four tabs, the totals.
std::unique_ptr<POFormPart> makeVendorPart(POForm& f);
std::unique_ptr<POFormPart> makeShipToPart(POForm& f);
std::unique_ptr<POFormPart> makeMiscellaneousPart(POForm& f);
std::unique_ptr<POFormPart> makeLinesPart(POForm& f);
std::unique_ptr<POFormPart> makeReconciliationPart(POForm& f);
std::unique_ptr<POFormPart> makeAttachmentsPart(POForm& f);
std::unique_ptr<POFormPart> makeNotesPart(POForm& f);
std::unique_ptr<POFormPart> makeTotalsPart(POForm& f);

class POForm : public ModuleWindow<ui::WindowManager> {
 public:
  // `older`: the older form "UpdatePOMasterSaved", the same form without the Project entry.
  POForm(int req, bool older);
  ~POForm() override;

  ui::Level Kill() override;
  ui::Level Init() override;
  ui::Level TakeWindowEvent() override;
  ui::Level TakeNewSelection() override;
  ui::Level TakeSelected() override;

  // ---- what the parts share ----
  std::vector<PODetailRecord> records() const;   // the lines as they stand
  int position(int64_t key) const;               // a line's place in the list (from 0)
  void totals();                                 // the totals from the lines, shown
  void captions();                               // a tab with something in it shows its caption in bold
  void loadTabs();                               // the reconciliation, attachment and note tabs read again
  void showLines();                              // the lines list from its start
  // The lines the vendor has prices for take them when the user agrees; asked only when a line
  // other than `exceptLine` is supplied by the vendor.
  void reprice(int64_t exceptLine);
  // Delete on a list acts through its button while it can be pressed; a PO only to be viewed has
  // no list buttons.
  void deleteKey(const char* list, const char* button);
  // F2 in an entry presses its lookup button.
  void lookupKey(const char* entry, const char* button);
  // The vendor accepted (the vendor part checks it and reprices the lines); `exceptLine` the line
  // whose priority vendor made it the PO's vendor.
  std::function<void(uint32_t id, int64_t exceptLine)> vendorAccepted;

  int req_;
  bool older_ = false;
  const SystemsRecord company_;   // the company's settings, read once when the form opens
  bool canada_ = false, viewOnly_ = false;
  bool printAfterSave_ = false;   // Print pressed: the PO saved is printed
  POMasterRecord h_, opened_;   // as it stands, and as it was opened
  POMasterRecord asRead_;       // as read from file: what the user changed is written over the stored header
  AsRead named_;                // the vendor as chosen or shown here: the one the PO is saved for
  uint32_t proposed_ = 0;
  std::string enteredVendor_, vendorName_;
  bool gst_ = false, pst_ = false;
  rt::Decimal taxRate_;
  static constexpr int kRatePlaces = 10;   // the tax rate as kept, whatever its entry shows
  static constexpr int kAttachmentsTab = 3;
  std::vector<po::ReconcilingInvoice> invoices_;
  std::vector<ImagesRecord> images_;
  std::vector<NotesRecord> notes_;
  std::vector<FormLine> lines_;
  std::vector<PODetailRecord> openedLines_;   // the lines as read from file: what the user changed is written
  int64_t keys_ = 0;
  FormLine cur_;
  ui::VectorSource<FormLine> src_{lines_, cur_};
  std::unique_ptr<ui::Browse> brw_;

 private:
  static constexpr int kHeaderParts = 3, kTabParts = 4;
  void prime();
  void save();
  void defaultJob();

  std::vector<std::unique_ptr<POFormPart>> parts_;   // header groups, tabs, totals
};

// ---- the parts' window interface ----

inline POFormPart::POFormPart(POForm& f) : form(f), win(f.win) {}
inline bool POFormPart::field(const std::string& eq) const { return form.field(eq); }
inline void POFormPart::press(const std::string& eq) { form.press(eq); }
inline void POFormPart::select(const std::string& eq) { form.select(eq); }
inline bool POFormPart::acceptingAll() const { return form.acceptingAll(); }
inline bool POFormPart::isOpen() const { return form.isOpen(); }
inline void POFormPart::onAccepted(const std::string& eq, std::function<void()> fn) { form.onAccepted(eq, std::move(fn)); }
inline void POFormPart::onKey(const std::string& eq, int key, std::function<void()> fn) { form.onKey(eq, key, std::move(fn)); }
inline void POFormPart::onNewSelection(const std::string& eq, std::function<void()> fn) {
  form.onNewSelection(eq, std::move(fn));
}
inline void POFormPart::totals() { form.totals(); }
inline void POFormPart::captions() { form.captions(); }
inline void POFormPart::loadTabs() { form.loadTabs(); }

}  // namespace twkap::po_form
