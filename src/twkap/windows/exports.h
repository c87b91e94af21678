#pragma once
// The procedures the module offers to its host, grouped and ordered as the host's menus show them.
#include <functional>
#include <string>
#include <vector>

namespace twkap {

struct ExportedProcedure {
  std::string group;    // menu the host lists it under, e.g. "&Vendors"; empty: on no menu, run by name
  int position = 0;     // its place in that menu, smallest first
  std::string caption;  // menu text, e.g. "&Vendors"
  std::string name;     // the procedure's name, e.g. "BrowseAPVendor"
  std::function<void()> run;
};

// The module's menus, in the order the host shows them.
const std::vector<std::string>& menuGroups();

// Every exported procedure: by menu in the order of menuGroups() (a menu not listed there comes
// after them), and by position within its menu; never by the order the files were linked.
std::vector<ExportedProcedure> exportedProcedures();

// Registers a procedure; used through TWKAP_EXPORT at namespace scope in the procedure's file.
bool registerProcedure(ExportedProcedure procedure);

}  // namespace twkap

#define TWKAP_EXPORT_CAT2(a, b) a##b
#define TWKAP_EXPORT_CAT(a, b) TWKAP_EXPORT_CAT2(a, b)
// TWKAP_EXPORT("&Vendors", 10, "&Vendors", BrowseAPVendor): the menu, the place in it, the caption.
#define TWKAP_EXPORT(group, position, caption, fn)                                                 \
  static const bool TWKAP_EXPORT_CAT(twkapExported_, __LINE__) =                                   \
      ::twkap::registerProcedure({group, position, caption, #fn, [] { fn(); }})
