/*
 * Keeps the report frame's display texts in one shared set, filled from a table that ties each
 * settings key to a member, a default and a length limit. DisplayStrings builds the set from the
 * defaults on first use; ReportDisplayStrings then walks the same table and overwrites each member
 * with what the lookup returns. Code that reads the texts before a load therefore sees the
 * defaults, and afterwards the values of the latest load.
 */
#include "twkap/frame/report_strings.h"

#include <array>
#include <cstdio>
#include <filesystem>

#include "rt/ini.h"
#include "rt/tempfiles.h"
#include "rt/text.h"

namespace twkap {
namespace {

struct Key {
  const char* name;
  std::string ReportDisplayStringSet::*member;
  const char* dflt;  // nullptr: the caller's default
  size_t max;
};

using S = ReportDisplayStringSet;
// The size must match the number of rows: an extra row does not compile, while a missing one
// leaves an entry with null pointers that both loops would use.
const std::array<Key, 28> kKeys{{
    {"ProgWinTitlePrvw", &S::ProgWinTitlePrvw, "Generating Report", 63},
    {"ProgWinTitlePrnt", &S::ProgWinTitlePrnt, "Printing Report", 63},
    {"ProgWinPctText", &S::ProgWinPctText, "% Completed", 63},
    {"ProgWinRecText", &S::ProgWinRecText, "Records Read", 63},
    {"ProgWinUsrText", &S::ProgWinUsrText, nullptr, 63},
    {"PrinterDlgTitle", &S::PrinterDlgTitle, "Report Destination", 63},
    {"AskPrvwDialogTitle", &S::AskPrvwDialogTitle, nullptr, 63},
    {"AskPrvwDialogText", &S::AskPrvwDialogText, nullptr, 63},
    {"CancelAreYouSureTitle", &S::CancelAreYouSureTitle, "Question", 63},
    {"CancelAreYouSureText", &S::CancelAreYouSureText, "Are you sure you want to CANCEL this Report?", 63},
    {"CancelPrvwPartialTitle", &S::CancelPrvwPartialTitle, "Question", 63},
    {"CancelPrvwPartialText", &S::CancelPrvwPartialText,
     "Report Cancellation Requested!||Preview Report generated so far?", 127},
    {"NoDfltPrtrTitle", &S::NoDfltPrtrTitle, "WARNING!", 63},
    {"NoDfltPrtrText", &S::NoDfltPrtrText,
     "Warning:  No DEFAULT Printer Driver Found!||Printing may not occur correctly (or at all)|"
     "without a Default printer assigned.||Use CONTROL PANEL (PRINTERS) to set a|printer as your "
     "Default.||Continue with report anyway?",
     254},
    {"NothingToPrvwTitle", &S::NothingToPrvwTitle, "NOTE...", 63},
    {"NothingToPrvwText", &S::NothingToPrvwText, "Nothing to Preview.", 63},
    {"NothingToPrntTitle", &S::NothingToPrntTitle, "NOTE...", 63},
    {"NothingToPrntText", &S::NothingToPrntText, "Nothing to Print.", 63},
    {"AsciiOutTitle", &S::AsciiOutTitle, "Save to what Filename?", 63},
    {"AsciiOutMasks", &S::AsciiOutMasks, "Text|*.TXT|All Files|*.*", 63},
    {"DynLblErrTitle", &S::DynLblErrTitle, "Problem!", 63},
    {"DynLblErrText1", &S::DynLblErrText1, "Sorry!||", 63},
    {"DynLblErrText2", &S::DynLblErrText2, "||Does not support paper type:", 63},
    {"ButtonYesNoCancel", &S::ButtonYesNoCancel, "&Yes|&No|&Cancel", 63},
    {"ButtonYesNo", &S::ButtonYesNo, "&Yes|&No", 63},
    {"ButtonYes", &S::ButtonYes, "&Yes", 63},
    {"ButtonYesNoIgnore", &S::ButtonYesNoIgnore, "&Yes|&No|&Ignore", 63},
    {"ButtonOk", &S::ButtonOk, "&Ok", 63},
}};

ReportDisplayStringSet MakeDefaults() {
  ReportDisplayStringSet s;
  // The null check matters because a std::string cannot be assigned from a null pointer. The two
  // preview questions get fixed texts below, and ProgWinUsrText stays blank until a load.
  for (const auto& k : kKeys) s.*k.member = k.dflt ? k.dflt : "";
  s.AskPrvwDialogTitle = "Preview";
  s.AskPrvwDialogText = "Do you wish to PREVIEW this Report?";
  return s;
}

// Reads one key through the runtime's settings-file reader.  A bare name is looked for in the
// current folder; a name that cannot be a settings file gives the default.
std::string ReadIniKey(const std::string& file, const std::string& section,
                       const std::string& key, const std::string& dflt) {
  try {
    // Only a leading slash marks a full path; "reports/app.ini" goes through rt::iniPath just as
    // "app.ini" does.
    const std::filesystem::path path =
        !file.empty() && file[0] == '/' ? std::filesystem::path(file) : rt::iniPath(file);
    return rt::getIni(path, section, key, dflt);
  } catch (const std::exception&) {
    // A failure costs only this key, so the load carries on with the next row.
    return dflt;
  }
}


}  // namespace
ReportDisplayStringSet& DisplayStrings() {
  static ReportDisplayStringSet s = MakeDefaults();
  return s;
}

void ReportDisplayStrings(std::string_view settingsFile, std::string_view userText,
                          std::string_view askTitle, std::string_view askText,
                          const IniLookup& lookup) {
  std::string file = rt::clip(settingsFile).substr(0, 62);
  if (file.empty()) file = "WIN.INI";
  // The conditional yields a temporary, and binding it to the reference keeps it alive until the
  // function returns.
  const IniLookup& read = lookup ? lookup : IniLookup(ReadIniKey);
  ReportDisplayStringSet& s = DisplayStrings();
  for (const auto& k : kKeys) {
    // A new row with a null default needs its own branch here, or it silently receives askText.
    std::string dflt;
    if (k.dflt)
      dflt = k.dflt;
    else if (k.member == &S::ProgWinUsrText)
      dflt = userText;
    else if (k.member == &S::AskPrvwDialogTitle)
      dflt = askTitle;
    else
      dflt = askText;
    // The limit cuts defaults and caller texts as well as stored values: a 70-character userText
    // keeps its first 63.
    s.*k.member = read(file, "DISPLAY STRINGS 2.0", k.name, dflt).substr(0, k.max);
  }
}

std::string PrivateTempFolder() { return rt::tempFolder(); }


}  // namespace twkap
