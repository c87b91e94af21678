#pragma once
// The user's own options, kept in the user's settings folder where the module reads them: the
// setup file "TKSetup.ini" and the settings file "Tarnwick.ini", section "Kelvro Tarnwick".
#include <string>

namespace host {

struct UserOptions {
  bool previewReports = true;     // reports open in the preview (GLO.PrintPreview)
  bool previewChecks = true;      // check runs go to the preview first (PreviewChecks)
  bool printFromPreview = true;   // the preview offers printing (DisablePrintFromPreview off)
  bool rememberEntries = false;   // entry fields offer what was typed before (GLO.EasyAutoEntry)
  bool keepWindowPlaces = false;  // windows open where they were left, lists keep their layout (PreserveWindowLocations)
  std::string checkLanguage = "English";   // "Check Language": the amount in words, "English" or "French"
  bool captionByFileName = true;  // "AttachmentCaption" "F": attachments are captioned by their file name
  std::string holdReasonCase = "CAP";      // "API:HoldReason Case": "CAP" capitalised, "UPR" upper case, "" as typed
  bool alternativeCustomCheck = false;     // "AlternativeCustomCheck": the second custom check layout
};

UserOptions loadUserOptions(const std::string& settingsFolder);
// Writes the options; throws std::runtime_error when the settings files cannot be written and
// std::invalid_argument for a value outside the choices.
void saveUserOptions(const std::string& settingsFolder, const UserOptions& options);
// Sets the suite globals of the options (the preview and remembered entries).
void applyUserOptions(const UserOptions& options);

}  // namespace host
