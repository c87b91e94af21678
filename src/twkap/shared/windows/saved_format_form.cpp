/*
 * Describes each sort of picked list in a format (vendors, jobs, cost codes and so on) as a Kind:
 * how to pick a value, how to refuse one, and how numbers turn to text and back. editPicked and
 * checkTyped then work from that description, so they need hardly any code of their own for one
 * sort. Refusals are text, blank meaning accepted, and blank from a pick means the lookup was
 * cancelled.
 */
#include "twkap/shared/windows/saved_format_form.h"

#include <cstdlib>

#include "twkap/shared/on_file.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"

namespace twkap::format_form {

namespace {

namespace fl = format_lookups;

std::string number(uint32_t n) { return n ? std::to_string(n) : std::string(); }
// The text must be a number to its end: "12a" stops at the "a" and gives 0. Zero stands for no
// number, matching number(), which shows 0 as blank.
uint32_t numberOf(const std::string& s) {
  char* end = nullptr;
  const unsigned long n = std::strtoul(s.c_str(), &end, 10);
  return end && !*end && n <= 0xFFFFFFFFul ? uint32_t(n) : 0;
}

std::string pickCustomer() {
  GlobalRequest = ui::SelectRecord;
  BROWSEARCUST();
  return GlobalResponse == ui::RequestCompleted ? number(ARC.CustomerID) : std::string();
}
// The picked code is cut to 10 characters before it is handed on.
std::string pickCostCode() {
  GlobalRequest = ui::SelectRecord;
  BROWSEJCCODE();
  return GlobalResponse == ui::RequestCompleted ? rt::clip(JCD.CostCode.str()).substr(0, 10) : std::string();
}
std::string pickEquipment() {
  GlobalRequest = ui::SelectRecord;
  BROWSEEQHEADER();
  return GlobalResponse == ui::RequestCompleted ? rt::clip(EQH.EquipmentID.str()) : std::string();
}

std::string testRefused(const std::string& v) {
  const size_t eq = v.find('=');
  const int n = eq == std::string::npos ? 0 : std::atoi(v.substr(0, eq).c_str());
  return n >= 1 && n <= 15 ? "" : "is not a test: write the user field's number (1 to 15), \"=\" and the text.";
}

}  // namespace

// Built once on the first call and kept for the life of the program, so callers may hold on to the
// reference. The functions for the other fixed sorts work alike.
const Kind& vendors() {
  static const Kind k{"VendorID", true, "Vendor IDs, one a line",
                      [] { return number(fl::pickVendor()); },
                      [](const std::string& v) {
                        return vendorOnFile(numberOf(v)) ? "" : "is not the number of a vendor on file.";
                      },
                      nullptr, number, numberOf, "Select a vendor"};
  return k;
}

const Kind& jobs() {
  static const Kind k{"JobID", false, "Job IDs, one a line", fl::pickJob,
                      [](const std::string& v) { return jobOnFile(rt::upper(v)) ? "" : "is not a job on file."; },
                      [](const std::string& typed) {
                        bool cancelled = false;
                        const std::string named = fl::jobByName(typed, cancelled);
                        // "\x01" marks a cancelled pop-up, which checkTyped must tell from blank:
                        // blank means no name matched and leads on to the lookup.
                        return cancelled ? std::string("\x01") : named;
                      },
                      nullptr, nullptr, "Select a job"};
  return k;
}

const Kind& costCodes() {
  static const Kind k{"CostCode", false, "Cost codes, one a line", pickCostCode,
                      [](const std::string& v) { return costCodeOnFile(rt::upper(v)) ? "" : "is not a cost code on file."; },
                      nullptr, nullptr, nullptr, "Select a cost code"};
  return k;
}

const Kind& customers() {
  static const Kind k{"CustomerID", true, "Customer IDs, one a line", pickCustomer,
                      [](const std::string& v) {
                        return customerOnFile(numberOf(v)) ? "" : "is not the number of a customer on file.";
                      },
                      nullptr, number, numberOf, "Select a customer"};
  return k;
}

const Kind& equipment() {
  static const Kind k{"Equipment", false, "Equipment, one a line", pickEquipment,
                      [](const std::string& v) { return equipmentOnFile(rt::upper(v)) ? "" : "is not equipment on file."; },
                      nullptr, nullptr, nullptr, "Select equipment"};
  return k;
}

// Returned by value because it depends on its arguments.
Kind accounts(const char* listType, const char* which, size_t length) {
  // The lookup runs later, perhaps after the caller's text is gone, so the lambda captures its own
  // copy.
  const std::string w = which;
  return Kind{listType, false, "Accounts payable accounts, one a line",
              [w, length] { return fl::pickAccount(w.c_str()).substr(0, length); },
              [](const std::string& v) { return accountOnFile(rt::upper(v)) ? "" : "is not an account on file."; },
              nullptr, nullptr, nullptr, "Select an account"};
}

// Having no pick function is what marks a list of tests in editPicked, so giving this one a lookup
// would also put its texts in capitals.
Kind tests(const char* listType) {
  return Kind{listType, false, "One test a line: the user field's number, \"=\" and the text (a trailing * matches any ending)",
              nullptr, testRefused};
}

// Works on copies of the stored values and writes back only after the editor was accepted, so a
// cancel leaves `lists` untouched.
bool editPicked(const std::string& title, const Kind& kind, saved_formats::PickedLists& lists) {
  if (kind.listType == std::string("VendorID")) {   // vendors: one or more numbers a line
    std::vector<uint32_t> v = lists.numbers("VendorID");
    if (!EditPickedVendors(title, v)) return false;
    lists.setNumbers("VendorID", v);
    return true;
  }
  std::vector<std::string> values;
  if (kind.numbers)
    for (uint32_t n : lists.numbers(kind.listType)) {
      // Numbers are edited as text, and a stored 0, which shows as blank, gets no line.
      if (const std::string s = kind.shown(n); !s.empty()) values.push_back(s);
    }
  else
    values = lists.texts(kind.listType);
  if (!EditPickedValues(title, kind.prompt, values, kind.pick, kind.refused)) return false;
  const bool tests = !kind.pick;
  if (kind.numbers) {
    std::vector<uint32_t> numbers;
    // Lines that give no number, such as "12a", come back as 0 and are dropped.
    for (const auto& v : values)
      if (const uint32_t n = kind.stored(v)) numbers.push_back(n);
    lists.setNumbers(kind.listType, numbers);
  } else {
    if (!tests)
      for (auto& v : values) v = rt::upper(v);
    lists.setTexts(kind.listType, values);
  }
  return true;
}

Typed checkTyped(const Kind& kind, const std::string& typed) {
  const std::string v = rt::clip(typed);
  // Blank and "0" both count as nothing entered and pass without a check, as does a value the Kind
  // does not refuse.
  if (v.empty() || v == "0" || kind.refused(v).empty()) return {typed};
  if (kind.byName) {
    const std::string named = kind.byName(v);
    if (named == "\x01") return {typed, true};   // several names offered, none chosen
    if (named == "\x02") return {"", true};      // and the entry left blank
    // A job found by its name replaces the typed text at once, with the focus free to move on.
    if (!named.empty()) return {named};
  }
  // A Kind without a lookup ends up as if its lookup had been cancelled: the typed text stays and
  // the focus returns to the entry.
  const std::string chosen = kind.pick ? kind.pick() : std::string();
  return chosen.empty() ? Typed{typed, true} : Typed{chosen};
}

// Buttons and lists count as editable along with the entry fields; a control kind not named here
// does not, so a new kind has to be added to the cases to be included.
bool editable(ui::Kind kind) {
  switch (kind) {
    case ui::Kind::Entry: case ui::Kind::Text: case ui::Kind::Spin: case ui::Kind::Check: case ui::Kind::Option:
    case ui::Kind::Radio: case ui::Kind::DropList: case ui::Kind::DropCombo: case ui::Kind::Button: case ui::Kind::List:
      return true;
    default:
      return false;
  }
}

}  // namespace twkap::format_form
