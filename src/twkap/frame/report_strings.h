// The texts the report frame shows around a report run, and the names of report page files.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace twkap {

// Loaded from the section "DISPLAY STRINGS 2.0" of the previewer's settings file.
struct ReportDisplayStringSet {
  std::string ProgWinTitlePrvw, ProgWinTitlePrnt, ProgWinPctText, ProgWinRecText, ProgWinUsrText;
  std::string PrinterDlgTitle, AskPrvwDialogTitle, AskPrvwDialogText;
  std::string CancelAreYouSureTitle, CancelAreYouSureText;
  std::string CancelPrvwPartialTitle, CancelPrvwPartialText;
  std::string NoDfltPrtrTitle, NoDfltPrtrText;
  std::string NothingToPrvwTitle, NothingToPrvwText, NothingToPrntTitle, NothingToPrntText;
  std::string AsciiOutTitle, AsciiOutMasks;
  std::string DynLblErrTitle, DynLblErrText1, DynLblErrText2;
  std::string ButtonYesNoCancel, ButtonYesNo, ButtonYes, ButtonYesNoIgnore, ButtonOk;
};

// The module-wide display strings (the values of the last load; defaults before any load).
ReportDisplayStringSet& DisplayStrings();

// Reads one key of a section of a settings file, with a default.
using IniLookup = std::function<std::string(const std::string& file, const std::string& section,
                                            const std::string& key, const std::string& dflt)>;

// Loads the 28 display strings from `settingsFile` ("WIN.INI" when blank); a missing file,
// section or key gives the default.  `lookup` defaults to the runtime's settings-file reader.
void ReportDisplayStrings(std::string_view settingsFile, std::string_view userText,
                          std::string_view askTitle, std::string_view askText,
                          const IniLookup& lookup = {});

// The process's private folder for temporary report files (created 0700 on first use).
std::string PrivateTempFolder();

}  // namespace twkap
