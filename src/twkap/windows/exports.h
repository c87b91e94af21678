#pragma once
// The procedures the module offers to its host, grouped as the host's menu shows them.
#include <functional>
#include <string>
#include <vector>

namespace twkap {

struct ExportedProcedure {
  std::string group;    // menu the host lists it under, e.g. "Vendors"
  std::string caption;  // menu text, e.g. "&Vendors"
  std::string name;     // the procedure's name, e.g. "BrowseAPVendor"
  std::function<void()> run;
};

// Every exported procedure, in the order they were registered.
const std::vector<ExportedProcedure>& exportedProcedures();

// Registers a procedure; used through TWKAP_EXPORT at namespace scope in the procedure's file.
bool registerProcedure(ExportedProcedure procedure);

}  // namespace twkap

#define TWKAP_EXPORT_CAT2(a, b) a##b
#define TWKAP_EXPORT_CAT(a, b) TWKAP_EXPORT_CAT2(a, b)
#define TWKAP_EXPORT(group, caption, fn)                                                           \
  static const bool TWKAP_EXPORT_CAT(twkapExported_, __LINE__) =                                   \
      ::twkap::registerProcedure({group, caption, #fn, [] { fn(); }})
