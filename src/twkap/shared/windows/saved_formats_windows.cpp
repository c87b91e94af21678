/*
 * Supplies the dialogs and control builders that saved report format screens share, and the
 * editors of their picked lists. Families register a list procedure under their file and caption,
 * and opening a favourite searches that registry, then passes the format's id to the procedure
 * through a global. The control builders only add controls to the caller's window; its handlers
 * and its loading and saving stay with the caller. The picked list editors work on a text copy
 * with one line per value, and the caller's vector is replaced only after OK has passed the check.
 */
#include "twkap/shared/windows/saved_formats_windows.h"

#include <algorithm>
#include <sstream>

#include "twkap/shared/on_file.h"
#include "twkap/vendors/windows/vendor_windows.h"

namespace twkap {

namespace saved_format_windows {

void favourite(const saved_formats::Family& family, uint32_t limitId, const std::string& title) {
  std::string error;
  switch (saved_formats::addFavourite(family, limitId, title, error)) {
    case saved_formats::Favourite::AlreadyThere:
      if (GLO.AudibleBeeps) ui::beep();
      ui::message("This report has already been added to your Favorite Report list.", "Report Already Added",
                  ui::Icon::Exclamation);
      break;
    case saved_formats::Favourite::Added:
      ui::message("This report has now been added to your Favorite Report list", "Report Added", ui::Icon::None);
      break;
    case saved_formats::Favourite::Failed:
      ui::message(error, "Add to Favorite Reports", ui::Icon::Exclamation);
      break;
  }
}

void noFormatToPrint() {
  ui::message("This report cannot be printed without first creating |a 'Report Format' with the desired report limits.|"
              "Press the Add button to create a report format.",
              "No Report Format Selected", ui::Icon::Exclamation);
}

void refused(const std::string& text) {
  if (GLO.AudibleBeeps) ui::beep();
  ui::message(text, "Report Cannot Be Deleted", ui::Icon::Exclamation);
}

void failed(const std::string& error, const char* title) { ui::message(error, title, ui::Icon::Exclamation); }

// The setter accepts whatever it is given and drops it, so a control bound this way displays the
// getter's value and can never change it.
ui::Use shown(std::function<std::string()> get) {
  return ui::use(std::move(get), [](const std::string&) { return true; });
}

std::string dateText(int32_t date) { return rt::clip(rt::format(static_cast<long long>(date), "@d01b")); }

}  // namespace saved_format_windows

namespace {

struct FavouriteList {
  std::string file, caption;
  void (*list)();
};
// The list is built on the first call, so a registration made while other units initialise their
// statics still finds it constructed.
std::vector<FavouriteList>& favouriteLists() {
  static std::vector<FavouriteList> lists;
  return lists;
}

}  // namespace

// The result is always true; it lets a registration be written as the initialiser of a variable.
// Repeats are not filtered out, and the earliest entry that matches is the one opened.
bool registerFavouriteList(const saved_formats::Family& family, void (*list)()) {
  favouriteLists().push_back({family.file, family.caption, list});
  return true;
}

bool OpenFavourite(const std::string& file, const std::string& caption, uint32_t limitId) {
  for (const FavouriteList& l : favouriteLists())
    if (l.file == file && rt::clip(l.caption.substr(0, 30)) == rt::clip(caption)) {   // as the favourite keeps it
      // The list procedure takes no arguments, so the format's id travels in this global. It has
      // to be set before the call, and it is zeroed afterwards so that a later, ordinary opening
      // of a list does not pick up the favourite's id.
      GlobalReportLimit = int32_t(limitId);
      GlobalRequest = 0;
      l.list();
      GlobalReportLimit = 0;
      return true;
    }
  return false;
}

std::vector<std::string> OwnerChoices(const std::string& owner) {
  std::vector<std::string> users = userIds();
  // An owner missing from the user ids is appended, so the drop list can still show the owner a
  // stored format already has.
  if (std::find(users.begin(), users.end(), rt::clip(owner)) == users.end()) users.push_back(rt::clip(owner));
  return users;
}

bool AskLoadDefaults() {
  return ui::message("Are you sure you want to replace the displayed|limits with default limits?",
                     "Confirm Loading Default Limits", ui::Icon::Question, "&Yes|&No", 1) == 1;
}

// The removal runs only after a Yes. False covers both a refusal by the user and a failed removal;
// only the failure shows a message, taken from the text the callback left in the error.
bool DeleteOnConfirm(const std::function<bool(std::string& error)>& remove) {
  if (ui::message("Are you sure you want to delete the highlighted record?", "Confirm Delete", ui::Icon::Question,
                  "&Yes|&No", 2) != 1)
    return false;
  std::string error;
  if (remove(error)) return true;
  ui::message(error, "Report Cannot Be Deleted", ui::Icon::Exclamation);
  return false;
}

void ShowBarColor(ui::Control& box, int32_t colour) {
  // Zero is the value of "No Colour" in the menu of PickBarColor, so it and anything negative
  // clear the box instead of painting it.
  if (colour < 1) box.color(ui::NoColor, ui::NoColor);
  else box.color(ui::NoColor, colour);
}

// The names built from the prefix are a contract: with "APL" the drop list becomes "?APL:UserID",
// the name by which SavedFormatForm later finds it to fill in the owners.
void FormatHead(ui::Window& win, const std::string& prefix, ui::Use title, ui::Use user, ui::Use locked) {
  win.entry("?" + prefix + ":ReportTitle", "Report Title", std::move(title)).tip("Assign a Title to This Set of Limits");
  win.dropList("?" + prefix + ":UserID", "User", std::move(user));
  win.check("?" + prefix + ":Locked", "Lock", std::move(locked));
}

// The radio values are what the selection field stores: applyRanges shows the From and To rows for
// 1 and the list button for 2. List comes last here but keeps the value 2, whatever the order of
// display.
void AllRangeList(ui::Window& win, const std::string& option, const std::string& caption, ui::Use use, const std::string& radios) {
  win.option(option, caption, std::move(use));
  win.radio(radios + ":All", "All", "0");
  win.radio(radios + ":Range", "Range", "1");
  win.radio(radios + ":List", "List", "2");
  win.end();
}

// The button gets no action here; the caller attaches the lookup by its name and can use the
// returned entry to set further attributes.
ui::Control& RangeRow(ui::Window& win, const std::string& row, const std::string& caption, const std::string& entry, ui::Use use,
                      const std::string& button, const std::string& tip) {
  win.row(row, caption);
  ui::Control& c = win.entry(entry, "", std::move(use));
  win.button(button, "...", tip);
  win.end();
  return c;
}

// Returns the chosen colour, or -1 when nothing is picked. Zero cannot serve for that, as it is
// the real choice "No Colour".
int32_t PickBarColor(int32_t now) {
  struct C {
    const char* name;
    int32_t value;
  };
  static const C colours[] = {{"Light Green", 14155735}, {"Light Blue", 16773345}, {"Light Yellow", 14745599},
                              {"Light Grey", 15132390},  {"Light Pink", 15129343}, {"No Colour", 0}};
  std::string menu;
  // The current colour's item gets a leading "+"; a stored colour outside the table marks none.
  for (const auto& c : colours) menu += (menu.empty() ? "" : "|") + std::string(c.value == now ? "+" : "") + c.name;
  const int n = ui::popup(menu);
  // The menu counts from 1 and the table from 0: choosing the third item gives colours[2], Light
  // Yellow.
  return n >= 1 && n <= int(std::size(colours)) ? colours[n - 1].value : -1;
}

namespace {

class PickedValuesWindow : public ModuleWindow<ui::WindowManager> {
 public:
  PickedValuesWindow(const std::string& title, const std::string& prompt, const std::vector<std::string>& values,
                     std::function<std::string()> add, std::function<std::string(const std::string&)> check)
      : ModuleWindow(title, "UpdateLimList"), add_(std::move(add)), check_(std::move(check)) {
    for (const auto& v : values) text_ += (text_.empty() ? "" : "\n") + v;
    win.text("?Values", prompt, ui::use(text_, "@s4000"));
    win.buttons();
    if (add_) win.button("?AddValue", "&Add from List...");
    win.button("?OK", "&OK");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] {
      if (acceptAll() && valid()) close(ui::RequestCompleted);
    });
    if (add_)
      onAccepted("?AddValue", [this] {
        const std::string v = add_();
        // A blank means the lookup was cancelled, so the text stays as it is.
        if (v.empty()) return;
        text_ += (text_.empty() ? "" : "\n") + v;
        win["?Values"].text(text_);
      });
  }
  // The values one a line, blanks and repeats left out.
  std::vector<std::string> values() const {
    // Repeats are compared as whole lines: "12", "", "12", "7" gives 12 and 7, but "12, 7" beside
    // "12" stays as two values. EditPickedVendors therefore removes repeated ids itself.
    std::vector<std::string> out;
    std::istringstream in(text_);
    for (std::string line; std::getline(in, line);) {
      const std::string v = rt::clip(line);
      if (!v.empty() && std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    }
    return out;
  }

 private:
  // The first value refused is named and nothing is taken.
  bool valid() {
    if (!check_) return true;
    for (const auto& v : values()) {
      const std::string why = check_(v);
      if (why.empty()) continue;
      // The check's answer is the rest of a sentence that starts with the quoted value, so it must
      // be worded like "is not the number of a vendor on file."
      ui::message("\"" + v + "\" " + why, win.title(), ui::Icon::Exclamation);
      select("?Values");
      return false;
    }
    return true;
  }

  std::function<std::string()> add_;
  std::function<std::string(const std::string&)> check_;
  std::string text_;
};

}  // namespace

bool EditPickedValues(const std::string& title, const std::string& prompt, std::vector<std::string>& values,
                      std::function<std::string()> add, std::function<std::string(const std::string&)> check) {
  PickedValuesWindow w(title, prompt, values, std::move(add), std::move(check));
  // Any ending other than OK leaves the caller's values untouched.
  if (w.Run() != ui::RequestCompleted) return false;
  values = w.values();
  return true;
}

namespace {

// Commas and semicolons count as blanks, and runs of them yield no empty words: "12, 15;18" gives
// 12, 15 and 18.
std::vector<std::string> words(std::string line) {
  std::replace(line.begin(), line.end(), ',', ' ');
  std::replace(line.begin(), line.end(), ';', ' ');
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool vendorOnFile(const std::string& word, uint32_t& id) {
  char* end = nullptr;
  const unsigned long n = std::strtoul(word.c_str(), &end, 10);
  // The whole word must be used up by the number, so "12x" is refused, as is zero.
  if (!end || *end || n == 0 || n > 0xFFFFFFFFul) return false;
  id = uint32_t(n);
  // The qualification is needed: an unqualified call would find only this two-argument function,
  // which hides the one that looks in the file.
  return twkap::vendorOnFile(id);
}

}  // namespace

bool EditPickedVendors(const std::string& title, std::vector<uint32_t>& vendors) {
  std::vector<std::string> lines;
  for (uint32_t v : vendors) lines.push_back(std::to_string(v));
  auto add = []() -> std::string {
    // The request must be set before the browse opens; the answer is then read from GlobalResponse
    // and the chosen vendor from the APV record.
    GlobalRequest = ui::SelectRecord;
    BrowseAPVendor();
    return GlobalResponse == ui::RequestCompleted ? std::to_string(APV.VendorID) : std::string();
  };
  auto check = [](const std::string& line) -> std::string {
    uint32_t id = 0;
    for (const auto& w : words(line))
      if (!vendorOnFile(w, id)) return "is not the number of a vendor on file.";
    return {};
  };
  if (!EditPickedValues(title, "Vendor IDs, one or more on each line", lines, add, check)) return false;
  // Cleared only after OK, so a cancel keeps the old ids. The lines are then split again: "12, 7"
  // followed by "7" gives 12 and 7, in the order typed.
  vendors.clear();
  for (const auto& line : lines)
    for (const auto& w : words(line)) {
      uint32_t id = 0;
      if (vendorOnFile(w, id) && std::find(vendors.begin(), vendors.end(), id) == vendors.end()) vendors.push_back(id);
    }
  return true;
}

}  // namespace twkap
