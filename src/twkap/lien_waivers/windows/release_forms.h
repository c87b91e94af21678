// The statutory lien releases: each tagged waiver printed as a conditional or unconditional release
// on a progress or final payment, on layout A or B, one page each, through the report frame
// (preview, print, PDF, e-mail); and the dispatch that prints the types a user asks for on the
// layouts the company's settings give.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "twkap/lien_waivers/lien_rules.h"

namespace twkap::lien {

enum class Layout { A = 1, B = 2 };

// What one release run prints: the waivers (in print order) and the run filter (a vendor waiver
// prints only when its current-run mark equals it; customer waivers always).
struct ReleaseRequest {
  std::vector<uint32_t> ids;
  int runFilter = 1;
  uint32_t payerCustomer = 0;   // designed forms: the customer who pays (0: the company, as usual)
};

// One release run of one type on one layout; answers the run's result (1 completed, 2 cancelled).
// Waivers that cannot be printed (gone, or their vendor, customer or job missing) are named in one
// message after the run and never print another record's values.
int printRelease(ReleaseType type, Layout layout, const ReleaseRequest& request);

// Prints each wanted type, in the order Conditional Final, Conditional Progress, Unconditional
// Final, Unconditional Progress, on the layout the settings give it; turns the preview back on when
// a caller had switched it off.
void printReleases(const std::array<bool, 4>& wanted, const Settings& settings, const ReleaseRequest& request);

// The report's page of one waiver, as the form prints it, for tests: each text item with its
// position (mils from the band's top-left), font size and boldness.
struct PlacedText {
  std::string text;
  int x = 0, y = 0;
  double size = 0;
  bool bold = false;
};
std::vector<PlacedText> releasePage(ReleaseType type, Layout layout, const ReleaseValues& v);

// One release run on the user-designed form `file` (a name in the company's form folder) over the
// request's waivers; "Sheetsmith filename: ... does not exist." when there is no such form.
// Answers the run's result (1 completed, 2 cancelled or nothing printed).
int printDesignedRelease(const std::string& file, const ReleaseRequest& request);

}  // namespace twkap::lien

namespace twkap {
// The release procedures, for callers that hand over through TagQue and DecimalVariable.
void PrintConditionalA();
void PrintConditionalB();
void PrintConditionalFinalA();
void PrintConditionalFinalB();
void PrintUnconditionalA();
void PrintUnconditionalB();
void PrintUnconditionalFinalA();
void PrintUnconditionalFinalB();
// "Lien Release Form Designer": the designer on the first release type's designed form (or
// LienRelease.twkform), for an administrator.
void DesignAPLienReleaseForm();
// The same on the form `file` (a name in the company's form folder).
void DesignAPLienReleaseForm(const std::string& file);
// The designed release for a caller outside the module: the waivers marked for printing
// (APLW:Print 1) on the form FRB names (folder and file), or, with FRB::ReportEditAction not 0, the
// designer on that form.
void PrintAPLienReleaseFM();

// The hand-over to the designed forms: the form's folder and file name, and print (0) or design.
namespace FRB {
extern thread_local std::string ReportSearchPath;
extern thread_local std::string ReportFileName;
extern thread_local uint8_t ReportEditAction;
}  // namespace FRB
}  // namespace twkap
