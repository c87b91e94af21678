// The vendor lists and labels: the list of saved formats ("Vendor Listings"), the form of one
// format, the dispatcher that describes a format and runs its report, the four lists, the four
// label stocks and the user-designed vendor list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace twkap {

void BrowseAPVendorListLimits();
void UpdateAPVendorListLimits();
// Builds the vendor filter of the format in the APLimits buffer into ReportFilter (re-read first).
void BuildVendorListFilter();
// Describes the format in the APLimits buffer and runs the report of its format code.
void PRINTAPVENDORSERVER();

void PrintAPVName();
void PrintAPVDetail();
void PrintAPVPhone();
void PrintAPVAddress();
void Avery5160();
void Avery5161();
void Avery5366();
void Avery5385();
void PrintVendorListFM();
void DesignVendorListForm();   // the designer of the company's vendor list form

// What the dispatcher hands the reports: the description lines (all of them; the reports print the
// first twelve) and whether the format has user-defined tests.
struct VendorListHandOver {
  std::vector<std::string> lines;
  uint8_t userTests = 0;
  std::string limit(int i) const { return i >= 1 && i <= int(lines.size()) && i <= 14 ? lines[i - 1] : std::string(); }
};
VendorListHandOver& VendorListLimits();

}  // namespace twkap
