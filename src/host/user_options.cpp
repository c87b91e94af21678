/*
 * Reads a user's options from two ini files in a settings folder, writes them back, and hands part
 * of them to the program's globals. Loading and saving use the same keys, so a key or a default
 * changed in one must be changed in the other. Neither touches the globals: a caller applies the
 * options as a step of its own. The check language, caption, hold reason and alternative check are
 * not among the values applied.
 */
#include "user_options.h"

#include <stdexcept>

#include "rt/ini.h"
#include "twkap/shared/globals.h"

namespace host {

namespace {

const char kSection[] = "Kelvro Tarnwick";

std::filesystem::path setupFile(const std::string& folder) { return rt::iniPath("\\TKSetup.ini", folder); }
std::filesystem::path settingsFile(const std::string& folder) { return rt::iniPath("\\Tarnwick.ini", folder); }

// Anything but an empty value or "0" counts as on, so "-1" and "no" are both on.
bool on(const std::string& v) { return !v.empty() && v != "0"; }

}  // namespace

UserOptions loadUserOptions(const std::string& folder) {
  UserOptions o;
  if (folder.empty()) return o;
  const auto setup = setupFile(folder);
  o.previewReports = on(rt::getIni(setup, kSection, "PrintPreview", "1"));
  o.previewChecks = on(rt::getIni(setup, kSection, "PreviewChecks", "1"));
  o.printFromPreview = !on(rt::getIni(setup, kSection, "DisablePrintFromPreview", "0"));
  o.rememberEntries = on(rt::getIni(setup, kSection, "EasyAutoEntry", "0"));
  o.keepWindowPlaces = on(rt::getIni(setup, kSection, "PreserveWindowLocations", "0"));
  o.checkLanguage = rt::getIni(setup, kSection, "Check Language", "English");
  o.captionByFileName = rt::getIni(setup, kSection, "AttachmentCaption", "F") == "F";
  o.holdReasonCase = rt::getIni(setup, kSection, "API:HoldReason Case", "CAP");
  // Read from the second file and compared with "1" exactly, unlike on(): a "2" here is off.
  o.alternativeCustomCheck = rt::getIni(settingsFile(folder), kSection, "AlternativeCustomCheck", "0") == "1";
  return o;
}

void saveUserOptions(const std::string& folder, const UserOptions& o) {
  // Both values are checked before the first write, so a refused one leaves the two files as they
  // were.
  if (o.checkLanguage != "English" && o.checkLanguage != "French")
    throw std::invalid_argument("Checks are written in English or in French.");
  if (o.holdReasonCase != "CAP" && o.holdReasonCase != "UPR" && !o.holdReasonCase.empty())
    throw std::invalid_argument("A reason for a hold is capitalised, in upper case or as typed.");
  std::string why;
  // The second file is tried once the first is written; if the second fails, the first already
  // holds the new options.
  const bool written =
      rt::putIni(setupFile(folder), kSection,
                 {{"PrintPreview", o.previewReports ? "1" : "0"},
                  {"PreviewChecks", o.previewChecks ? "1" : "0"},
                  {"DisablePrintFromPreview", o.printFromPreview ? "0" : "1"},
                  {"EasyAutoEntry", o.rememberEntries ? "1" : "0"},
                  {"PreserveWindowLocations", o.keepWindowPlaces ? "1" : "0"},
                  {"Check Language", o.checkLanguage},
                  {"AttachmentCaption", o.captionByFileName ? "F" : "V"},
                  {"API:HoldReason Case", o.holdReasonCase}},
                 &why) &&
      rt::putIni(settingsFile(folder), kSection, "AlternativeCustomCheck", o.alternativeCustomCheck ? "1" : "0", &why);
  if (!written) throw std::runtime_error("Your options cannot be saved in " + folder + ": " + why);
}

void applyUserOptions(const UserOptions& o) {
  twkap::GLO.PrintPreview = o.previewReports ? 1 : 0;
  twkap::PreviewChecks = o.previewChecks ? 1 : 0;
  twkap::DisablePrintFromPreview = o.printFromPreview ? 0 : 1;
  twkap::GLO.EasyAutoEntry = o.rememberEntries ? 1 : 0;
  twkap::PreserveWindowLocations = o.keepWindowPlaces ? 1 : 0;
}

}  // namespace host
