// The numbered standard warnings about file and record problems, and the standard questions.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace twkap {

// Buttons and the codes returned for them; a set of buttons is the sum of its codes.
enum : int { kButtonOk = 1, kButtonYes = 2, kButtonNo = 4, kButtonRetry = 16, kButtonCancel = 64 };
enum class WarningIcon { Exclamation, Question };

// What StandardWarning answers for a warning after which the run cannot go on.  The module never
// ends the host process: the caller reports the failure and ends its own run (a report ends).
inline constexpr int kWarningEndsRun = -1;

// The current file error as the warnings describe it.
struct FileErrorState {
  int code = 0;             // the runtime's error code; 90 = a file system or driver error
  std::string text;         // the runtime's text for the code
  std::string driverCode;   // with code 90: the driver's own code and message
  std::string driverText;
};

struct WarningMessage {
  int number = 0;
  std::string title;
  std::string text;
  WarningIcon icon = WarningIcon::Exclamation;
  int buttons = kButtonOk;
  int defaultButton = kButtonOk;
  bool ends = false;         // the run cannot go on after this message
  std::string closingText;   // "Invalid File!", "Disk Error" ...
};

// "<text> (<code>)", at most 150 characters.
std::string ErrorDescription(const FileErrorState& err);

// The message of warning `number` (1 to 38), or nothing for another number.
std::optional<WarningMessage> ComposeStandardWarning(int number, std::string_view text1,
                                                     std::string_view text2,
                                                     const FileErrorState& err);

// Shows warning `number` and returns the code of the button pressed, 2 for warning 2 answered
// Yes, kWarningEndsRun for the warnings after which the run cannot go on, 0 for an unknown number.
int StandardWarning(int number, std::string_view text1, std::string_view text2);
int StandardWarningText(int number, std::string_view text1);
void StandardWarningPlain(int number);

// The closing text of the last warning that ended a run ("Invalid Key!" ...), blank when none.
std::string LastWarningClosingText();
// Ends the caller's run with `closingText` after a warning that does not end a run by itself (the
// file-open check's "Disk Error" after warning 30); LastWarningClosingText answers it afterwards.
void EndRunWith(std::string_view closingText);

// Where the warnings are shown and where the current file error comes from.  The defaults use the
// window layer's message box and the record store's last error; tests put their own.
using WarningPresenter = std::function<int(const WarningMessage&)>;
using FileErrorSource = std::function<FileErrorState()>;
void SetWarningPresenter(WarningPresenter presenter);
void SetFileErrorSource(FileErrorSource source);

}  // namespace twkap
