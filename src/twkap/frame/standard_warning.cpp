/*
 * Turns a warning number and up to two texts into a message, shows it and translates the button
 * pressed into an answer for the caller. StandardWarning takes the current file error, has
 * ComposeStandardWarning build the message and hands it to the installed presenter or the default
 * one. When the run cannot go on, it stores the closing text and returns kWarningEndsRun; stopping
 * is left to the caller. The presenter, the error source and the closing text are shared by all
 * callers and guarded by one mutex.
 */
#include "twkap/frame/standard_warning.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "rt/text.h"

namespace twkap {
namespace {

std::mutex g_mutex;
// Empty until one is installed, and StandardWarning then uses PresentWarningDefault; the error
// source below works the same way with CurrentFileErrorDefault.
WarningPresenter g_presenter;
FileErrorSource g_errorSource;
// Survives later warnings that do not end a run, so a filled text does not prove that the latest
// warning was the one that ended it.
std::string g_lastClosing;

}  // namespace

// Code 90 swaps in the driver's own text and code: driver text "Access denied" with driver code
// "5" gives "Access denied (5)", while code 2 with text "Not found" gives "Not found (2)".
std::string ErrorDescription(const FileErrorState& err) {
  std::string d = err.code == 90 ? rt::clip(err.driverText) + " (" + rt::clip(err.driverCode) + ")"
                                 : rt::clip(err.text) + " (" + std::to_string(err.code) + ")";
  // The limit applies to the finished string, so with a very long text it is the code at the end
  // that gets cut.
  return d.substr(0, 150);
}

// Depends on its arguments alone and touches no shared state, so it needs no lock and can be
// checked without showing anything.
std::optional<WarningMessage> ComposeStandardWarning(int n, std::string_view text1,
                                                     std::string_view text2,
                                                     const FileErrorState& err) {
  const std::string t1 = rt::clip(text1), t2 = rt::clip(text2), e = rt::clip(ErrorDescription(err));
  const auto X = WarningIcon::Exclamation, Q = WarningIcon::Question;
  WarningMessage m;
  m.number = n;
  // Without further arguments a message gets the exclamation icon and a single OK button. It
  // leaves ends and closingText alone, so a case can set those separately.
  auto set = [&](std::string title, std::string text, WarningIcon icon = WarningIcon::Exclamation,
                 int buttons = kButtonOk, int def = kButtonOk) {
    m.title = std::move(title);
    m.text = std::move(text);
    m.icon = icon;
    m.buttons = buttons;
    m.defaultButton = def;
  };
  auto ends = [&](std::string closing) {
    m.ends = true;
    m.closingText = std::move(closing);
  };
  // The button codes are separate bits, so they combine without overlap: YesNo is 2 + 4 = 6,
  // YesNoCancel is 70 and OkCancel is 65.
  const int YesNo = kButtonYes | kButtonNo, YesNoCancel = YesNo | kButtonCancel;
  const int OkCancel = kButtonOk | kButtonCancel;
  switch (n) {
    case 1: set("Invalid File", "Error: (" + e + ") accessing " + t1 + ".  Press OK to end this application.");
      ends("Invalid File!"); break;
    // Sets a closing text without marking the message as ending, because only the answer No ends
    // the run; StandardWarning decides that once the button is known.
    case 2: set("Invalid Key", t1 + " key file is invalid.  Do you want to rebuild the key?", Q, YesNo, kButtonYes);
      m.closingText = "Invalid Key!"; break;
    case 3: set("Key Rebuild Error", "Error: (" + e + ") repairing key for " + t1 + ".  Press OK to end this application.");
      ends("Error Rebuilding Key!"); break;
    case 4: set("File Creation Error", "Error: (" + e + ") creating " + t1 + ".  Press OK to end this application.");
      ends("File Creation Error!"); break;
    case 5: set("File Creation Error", "Error: (" + e + ") opening created file:" + t1 + ".  Press OK to end this application.");
      ends("File Creation Error!"); break;
    case 6: set("Procedure not defined", "The Procedure " + t1 + " has not been defined."); break;
    case 7: set("", "Unable to read keyed record.  Error: " + e + ".  Insert Aborted"); break;
    case 8: set("Range Error", "The value of " + t1 + " must be lower than " + t2 + "."); break;
    case 9: set("Range Error", "The value of " + t1 + " must be higher than " + t2 + "."); break;
    case 10: set("Range Error", "The value of " + t1 + " must be between " + t2 + "."); break;
    case 11: set("Field Contents Error", "The value for " + t1 + " must be found in the " + t2 + " file."); break;
    case 12: set("Referential Integrity Update Error", "This record is referenced from the file " + t1 +
                 ".  Linking field(s) have been restricted from change and have been reset to original values."); break;
    case 13: set("Referential Integrity Delete Error", "This record is referenced from the file " + t1 +
                 ".  This record cannot be deleted while these references exist."); break;
    case 14: set("Record Insert Error", "An error was experienced during the update of record.  Error: " + e + "."); break;
    // Codes 0 and 89 are reported as a change by another station, and text1 is then not used. With
    // any other code the message shows the error and gives text1 as the probable cause.
    case 15:
      set("Update Operation Error",
          err.code != 0 && err.code != 89
              ? "An error (" + e + ") was experienced when attempting to update a record from the file.  Probable Cause: " + t1 + "."
              : std::string("This record was changed by another station."));
      break;
    // Cancel is the default button, so saving again takes a deliberate choice; warning 18 does the
    // same for deletes.
    case 16: set("Record Update Error", "An error was experienced changing this record.  Do you want to try to save again?", X, YesNoCancel, kButtonCancel); break;
    case 17: set("Delete Operation Error", "An error (" + e + ") was experienced when attempting to delete a record from the file " + t1 + "."); break;
    case 18: set("Record Update Error", "An error was experienced deleting this record.  Do you want to try to save again?", X, YesNoCancel, kButtonCancel); break;
    case 19: set("Invalid Request", "This procedure was called to insert a record, however inserts are not allowed for this procedure.  Press OK to return to the calling procedure"); break;
    case 20: set("Invalid Request", "This procedure was called to change a record, however changes are not allowed for this procedure.  Press OK to return to the calling procedure"); break;
    case 21: set("Invalid Request", "This procedure was called to delete a record, however deletions are not allowed for this procedure.  Press OK to return to the calling procedure"); break;
    case 22: set("File Creation Not Allowed", "The File " + t1 + "was not found, and creation of the file is not allowed.  Press OK to end this application.");
      ends("File Creation Error!"); break;
    case 23: set("Update Cancelled", "Are you sure you want to cancel?", Q, YesNo, kButtonNo); break;
    case 24: set("Duplicate Key Error", "Adding this record creates a duplicate entry for the key:" + t1); break;
    case 25: set("Auto Increment Error", "Attempts to automatically number this record have failed.  Error: " + e + ".", X, kButtonRetry | kButtonCancel, kButtonCancel); break;
    case 26: set("File Load Error", t1 + " File Load Error.  Error: " + e + "."); break;
    case 27: set("Cancel Request", "Are you certain you want to stop loading " + t1 + "?", Q, OkCancel, kButtonCancel); break;
    case 28: set("File Load Error", t1 + " File Load Error.  The file you've requested contains no text."); break;
    case 29:
      // The comparison is exact and case-sensitive: anything but "Down", including a blank text,
      // gives the message about the beginning of the file.
      if (t1 == "Down")
        set("End of File Error", "The end of the viewed file was encountered.  Do you want to start again from the beginning?", Q, YesNo, kButtonYes);
      else
        set("Beginning of File Error", "The beginning of the viewed file was encountered.  Do you want to start again from the end of the file?", Q, YesNo, kButtonYes);
      break;
    case 30: set("File Access Error", "File (" + t1 + ") could not be opened.  Error: " + e + "."); break;
    case 31:
      // Here text1 selects the wording and text2 names the file; any text1 other than exactly
      // "Put" is reported as a delete.
      if (t1 == "Put")
        set("Process PUT Error", "An error was experienced when making changes to the " + t2 + " file.  Error: " + e);
      else
        set("Process DELETE Error", "An error was experienced when deleting a record from the " + t2 + " file.  Error: " + e);
      break;
    case 32: set("Confirm Delete", "You've selected to delete the highlighted record.  Press OK to confirm deletion of this record.", Q, OkCancel, kButtonCancel); break;
    case 33: set("Update Cancelled", "Do you want to save the changes to this record?", Q, YesNoCancel, kButtonNo); break;
    // The transaction name appears twice, lower-cased inside the sentence and as given at its
    // start: "Insert" gives "frame the insert transaction" and then "Insert transaction
    // cancelled."
    case 34: set("Transaction Framing Error", "Error: (" + e + ") attempting to frame the " + rt::lower(t1) + " transaction on " + t2 + ".  " + t1 + " transaction cancelled."); break;
    case 35: set("Record Retrieval Error", "Error: (" + e + ") attempting to access a record from the " + t1 + " file.  Returning to previous window."); break;
    case 36: set("View Open Error", "Error: (" + e + ") attempting to open the current VIEW. Filter and Range Limits ignored."); break;
    case 37: set("Record Added", "This record has been added to the file. Do you want to add another record?", Q, YesNo, kButtonYes); break;
    case 38: set("Record Was Not Updated", "This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or Ctrl+' to recall your changes."); break;
    // StandardWarning answers 0 for this and shows nothing.
    default: return std::nullopt;
  }
  (void)X;
  return m;
}

// Passing an empty function brings the default presenter back.
void SetWarningPresenter(WarningPresenter presenter) {
  std::lock_guard lock(g_mutex);
  g_presenter = std::move(presenter);
}

void SetFileErrorSource(FileErrorSource source) {
  std::lock_guard lock(g_mutex);
  g_errorSource = std::move(source);
}

std::string LastWarningClosingText() {
  std::lock_guard lock(g_mutex);
  return g_lastClosing;
}

// These two are declared here and not in the header, so a change to their parameters in
// warning_present.cpp must be repeated here or the program no longer links.
int PresentWarningDefault(const WarningMessage& m);  // warning_present.cpp
FileErrorState CurrentFileErrorDefault();            // warning_present.cpp

int StandardWarning(int number, std::string_view text1, std::string_view text2) {
  WarningPresenter presenter;
  FileErrorSource source;
  {
    // The functions are copied so that the lock is free while the message is on screen. Holding it
    // would block other threads until the user answers, and a presenter that itself called into
    // this module would lock the same mutex twice.
    std::lock_guard lock(g_mutex);
    presenter = g_presenter;
    source = g_errorSource;
  }
  // The error is read before the message is shown, so nothing the presenter does can replace the
  // error being described.
  const FileErrorState err = source ? source() : CurrentFileErrorDefault();
  auto msg = ComposeStandardWarning(number, text1, text2, err);
  if (!msg) return 0;
  const int answer = presenter ? presenter(*msg) : PresentWarningDefault(*msg);
  // Warning 2 is the one case where the answer decides: No (4) ends the run with "Invalid Key!",
  // although the message is not marked as ending.
  const bool ends = msg->ends || (number == 2 && answer == kButtonNo);
  if (ends) {
    std::lock_guard lock(g_mutex);
    g_lastClosing = msg->closingText;
    return kWarningEndsRun;
  }
  // For warning 2 every answer other than No comes back as 2, the code of Yes; other warnings
  // return the presenter's answer unchanged.
  return number == 2 ? 2 : answer;
}

// Only records the text and shows nothing; the caller still has to stop its own run. A later
// ending warning overwrites it.
void EndRunWith(std::string_view closingText) {
  std::lock_guard lock(g_mutex);
  g_lastClosing = std::string(closingText);
}

// Leaves text2 blank, so it fits warnings whose wording does not use it; number 8, for example,
// would lack its upper limit.
int StandardWarningText(int number, std::string_view text1) {
  return StandardWarning(number, text1, "");
}

// The answer is dropped, so the caller cannot tell which button was pressed or whether the warning
// ended the run.
void StandardWarningPlain(int number) { StandardWarning(number, "", ""); }

}  // namespace twkap
