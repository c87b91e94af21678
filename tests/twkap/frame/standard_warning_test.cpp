/*
 * Checks how numbered standard warnings are worded, shown and answered. One half calls the
 * composing function directly with a given file error and compares the finished message field by
 * field. The other half goes through the calls that display a warning, with a presenter that
 * records each message and answers for the user, and a file error source that supplies the error.
 * Both hooks are global to the warning code, so the fixture installs them before each test and
 * clears them afterwards. Composing needs neither hook, and its tests leave the record of shown
 * messages empty.
 */
#include <gtest/gtest.h>

#include "twkap/frame/standard_warning.h"

namespace twkap {
namespace {

// Stands in for the user and for the file system. A test scripts the reply through `answer` and
// the failure through `error`, then reads `shown` to see what would have appeared. GoogleTest
// builds a new fixture for each test, so no reply or message carries over.
class StandardWarningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWarningPresenter([this](const WarningMessage& m) {
      // Recorded before the reply is given, so `shown.back()` is the warning just answered.
      shown.push_back(m);
      // Zero means no scripted reply: the message's own default button is returned, as if the user
      // had just pressed Enter.
      return answer ? answer : m.defaultButton;
    });
    // Reads the member at the time of the call, so a test may change `error` after SetUp and the
    // next warning sees the new value.
    SetFileErrorSource([this] { return error; });
  }
  // Both lambdas hold `this`. Left installed, they would point to a destroyed fixture once the
  // test ends.
  void TearDown() override {
    SetWarningPresenter(nullptr);
    SetFileErrorSource(nullptr);
  }
  std::vector<WarningMessage> shown;
  // Left as constructed it has code 0 and empty texts, which the last test relies on for its "(
  // (0))".
  FileErrorState error;
  int answer = 0;
};

// Covers the warnings whose wording depends on the caller's texts. Trailing blanks are dropped:
// "APLimits  " comes out as "(APLimits)". Warning 34 uses its first text twice, in lower case
// inside the sentence and with its capital at the start of the next, so "Posting" gives "the
// posting transaction" and then "Posting transaction cancelled". Warning 29 compares its text with
// regard to case: "Down" reports the end of the file, "down" the beginning.
TEST_F(StandardWarningTest, ComposesTextsFromCallerTextsAndError) {
  struct Case {
    int number;
    const char *t1, *t2;
    const char *title, *text;
  };
  // The two driver fields are empty, so the description is built from the text and code: "File Not
  // Found (2)".
  error = {2, "File Not Found", "", ""};
  const Case cases[] = {
      {30, "APLimits  ", "", "File Access Error",
       "File (APLimits) could not be opened.  Error: File Not Found (2)."},
      {34, "Posting", "APInv", "Transaction Framing Error",
       "Error: (File Not Found (2)) attempting to frame the posting transaction on APInv.  "
       "Posting transaction cancelled."},
      {29, "Down", "", "End of File Error",
       "The end of the viewed file was encountered.  Do you want to start again from the beginning?"},
      {29, "down", "", "Beginning of File Error",
       "The beginning of the viewed file was encountered.  Do you want to start again from the end "
       "of the file?"},
      {22, "APVendor", "", "File Creation Not Allowed",
       "The File APVendorwas not found, and creation of the file is not allowed.  Press OK to end "
       "this application."},
      {24, "KeyVendorID", "", "Duplicate Key Error",
       "Adding this record creates a duplicate entry for the key:KeyVendorID"},
      {31, "Put", "APInv", "Process PUT Error",
       "An error was experienced when making changes to the APInv file.  Error: File Not Found (2)"},
      {10, "Amount", "1 and 9", "Range Error", "The value of Amount must be between 1 and 9."},
  };
  for (const auto& c : cases) {
    auto m = ComposeStandardWarning(c.number, c.t1, c.t2, error);
    // Stops the test when no message came back, since the lines below dereference it.
    ASSERT_TRUE(m) << c.number;
    EXPECT_EQ(m->title, c.title) << c.number;
    EXPECT_EQ(m->text, c.text) << c.number;
  }
  // The numbers just outside the table, 0 and 39, compose nothing; 1 to 38 are the defined ones.
  EXPECT_FALSE(ComposeStandardWarning(0, "", "", error));
  EXPECT_FALSE(ComposeStandardWarning(39, "", "", error));
}

// Every warning of the table: its title, text, icon, buttons and default button, and whether it ends
// the run and with which closing text.
TEST_F(StandardWarningTest, EveryWarningOfTheTable) {
  const FileErrorState err{2, "File Not Found", "", ""};
  const auto X = WarningIcon::Exclamation, Q = WarningIcon::Question;
  const int Ok = kButtonOk, YesNo = kButtonYes | kButtonNo, YesNoCancel = YesNo | kButtonCancel,
            OkCancel = kButtonOk | kButtonCancel;
  // One expected message. `def` is one of the buttons in `buttons`. `closing` can be filled while
  // `ends` is false: warning 2 ends the run only if the rebuild is declined, so its closing text
  // is ready although the message itself is not final.
  struct Row {
    int number;
    const char *title, *text;
    WarningIcon icon;
    int buttons, def;
    bool ends;
    const char* closing;
  };
  // Holds each number from 1 to 38 once, all composed with the same two texts. Where a text
  // selects the wording, these rows therefore pin the fallback: "T1" is not "Down", so 29 speaks
  // of the beginning of the file, and it is not "Put", so 31 speaks of deleting. The "Put" and
  // "Down" wordings are checked in the test above.
  const Row rows[] = {
      {1, "Invalid File", "Error: (File Not Found (2)) accessing T1.  Press OK to end this application.", X, Ok, Ok, true, "Invalid File!"},
      {2, "Invalid Key", "T1 key file is invalid.  Do you want to rebuild the key?", Q, YesNo, kButtonYes, false, "Invalid Key!"},
      {3, "Key Rebuild Error", "Error: (File Not Found (2)) repairing key for T1.  Press OK to end this application.", X, Ok, Ok, true,
       "Error Rebuilding Key!"},
      {4, "File Creation Error", "Error: (File Not Found (2)) creating T1.  Press OK to end this application.", X, Ok, Ok, true,
       "File Creation Error!"},
      {5, "File Creation Error", "Error: (File Not Found (2)) opening created file:T1.  Press OK to end this application.", X, Ok, Ok,
       true, "File Creation Error!"},
      {6, "Procedure not defined", "The Procedure T1 has not been defined.", X, Ok, Ok, false, ""},
      {7, "", "Unable to read keyed record.  Error: File Not Found (2).  Insert Aborted", X, Ok, Ok, false, ""},
      {8, "Range Error", "The value of T1 must be lower than T2.", X, Ok, Ok, false, ""},
      {9, "Range Error", "The value of T1 must be higher than T2.", X, Ok, Ok, false, ""},
      {10, "Range Error", "The value of T1 must be between T2.", X, Ok, Ok, false, ""},
      {11, "Field Contents Error", "The value for T1 must be found in the T2 file.", X, Ok, Ok, false, ""},
      {12, "Referential Integrity Update Error",
       "This record is referenced from the file T1.  Linking field(s) have been restricted from change and have been reset to "
       "original values.",
       X, Ok, Ok, false, ""},
      {13, "Referential Integrity Delete Error",
       "This record is referenced from the file T1.  This record cannot be deleted while these references exist.", X, Ok, Ok, false, ""},
      {14, "Record Insert Error", "An error was experienced during the update of record.  Error: File Not Found (2).", X, Ok, Ok, false, ""},
      {15, "Update Operation Error",
       "An error (File Not Found (2)) was experienced when attempting to update a record from the file.  Probable Cause: T1.", X, Ok,
       Ok, false, ""},
      {16, "Record Update Error", "An error was experienced changing this record.  Do you want to try to save again?", X, YesNoCancel,
       kButtonCancel, false, ""},
      {17, "Delete Operation Error",
       "An error (File Not Found (2)) was experienced when attempting to delete a record from the file T1.", X, Ok, Ok, false, ""},
      {18, "Record Update Error", "An error was experienced deleting this record.  Do you want to try to save again?", X, YesNoCancel,
       kButtonCancel, false, ""},
      {19, "Invalid Request",
       "This procedure was called to insert a record, however inserts are not allowed for this procedure.  Press OK to return to "
       "the calling procedure",
       X, Ok, Ok, false, ""},
      {20, "Invalid Request",
       "This procedure was called to change a record, however changes are not allowed for this procedure.  Press OK to return to "
       "the calling procedure",
       X, Ok, Ok, false, ""},
      {21, "Invalid Request",
       "This procedure was called to delete a record, however deletions are not allowed for this procedure.  Press OK to return to "
       "the calling procedure",
       X, Ok, Ok, false, ""},
      {22, "File Creation Not Allowed",
       "The File T1was not found, and creation of the file is not allowed.  Press OK to end this application.", X, Ok, Ok, true,
       "File Creation Error!"},
      {23, "Update Cancelled", "Are you sure you want to cancel?", Q, YesNo, kButtonNo, false, ""},
      {24, "Duplicate Key Error", "Adding this record creates a duplicate entry for the key:T1", X, Ok, Ok, false, ""},
      {25, "Auto Increment Error", "Attempts to automatically number this record have failed.  Error: File Not Found (2).", X,
       kButtonRetry | kButtonCancel, kButtonCancel, false, ""},
      {26, "File Load Error", "T1 File Load Error.  Error: File Not Found (2).", X, Ok, Ok, false, ""},
      {27, "Cancel Request", "Are you certain you want to stop loading T1?", Q, OkCancel, kButtonCancel, false, ""},
      {28, "File Load Error", "T1 File Load Error.  The file you've requested contains no text.", X, Ok, Ok, false, ""},
      {29, "Beginning of File Error",
       "The beginning of the viewed file was encountered.  Do you want to start again from the end of the file?", Q, YesNo,
       kButtonYes, false, ""},
      {30, "File Access Error", "File (T1) could not be opened.  Error: File Not Found (2).", X, Ok, Ok, false, ""},
      {31, "Process DELETE Error", "An error was experienced when deleting a record from the T2 file.  Error: File Not Found (2)", X,
       Ok, Ok, false, ""},
      {32, "Confirm Delete", "You've selected to delete the highlighted record.  Press OK to confirm deletion of this record.", Q,
       OkCancel, kButtonCancel, false, ""},
      {33, "Update Cancelled", "Do you want to save the changes to this record?", Q, YesNoCancel, kButtonNo, false, ""},
      {34, "Transaction Framing Error",
       "Error: (File Not Found (2)) attempting to frame the t1 transaction on T2.  T1 transaction cancelled.", X, Ok, Ok, false, ""},
      {35, "Record Retrieval Error",
       "Error: (File Not Found (2)) attempting to access a record from the T1 file.  Returning to previous window.", X, Ok, Ok, false,
       ""},
      {36, "View Open Error",
       "Error: (File Not Found (2)) attempting to open the current VIEW. Filter and Range Limits ignored.", X, Ok, Ok, false, ""},
      {37, "Record Added", "This record has been added to the file. Do you want to add another record?", Q, YesNo, kButtonYes, false,
       ""},
      {38, "Record Was Not Updated",
       "This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or Ctrl+' to recall "
       "your changes.",
       X, Ok, Ok, false, ""},
  };
  for (const Row& r : rows) {
    // The trailing blanks are deliberate input: the expected texts hold "T1" and "T2" without
    // them, so each row also checks the trimming.
    const auto m = ComposeStandardWarning(r.number, "T1  ", "T2 ", err);
    ASSERT_TRUE(m) << r.number;
    EXPECT_EQ(m->number, r.number);
    EXPECT_EQ(m->title, r.title) << r.number;
    EXPECT_EQ(m->text, r.text) << r.number;
    EXPECT_EQ(m->icon, r.icon) << r.number;
    EXPECT_EQ(m->buttons, r.buttons) << r.number;
    EXPECT_EQ(m->defaultButton, r.def) << r.number;
    EXPECT_EQ(m->ends, r.ends) << r.number;
    EXPECT_EQ(m->closingText, r.closing) << r.number;
  }
}

TEST_F(StandardWarningTest, DescribesDriverErrorsAndCutsAt150) {
  // With code 90 the driver's own code and text replace the general ones, both trimmed: "5 " and
  // "Access is denied.  " give "Access is denied. (5)", and neither "x" nor 90 appears.
  EXPECT_EQ(ErrorDescription({90, "x", "5 ", "Access is denied.  "}), "Access is denied. (5)");
  EXPECT_EQ(ErrorDescription({0, "No error", "", ""}), "No error (0)");
  // 200 letters followed by " (47)" would make 205 characters; the result stops at 150.
  EXPECT_EQ(ErrorDescription({47, std::string(200, 'z'), "", ""}).size(), 150u);
}

TEST_F(StandardWarningTest, WarningFifteenSpeaksOfOtherStationOnCode89) {
  // Code 0 counts like 89 here: both give the fixed sentence about another station, and the
  // caller's text is left out.
  for (int code : {0, 89}) {
    auto m = ComposeStandardWarning(15, "anything", "", {code, "t", "", ""});
    EXPECT_EQ(m->text, "This record was changed by another station.");
  }
  // Another code, such as 32, brings back the ordinary wording with the error description and the
  // caller's text as probable cause.
  auto m = ComposeStandardWarning(15, "Locked", "", {32, "File Is Locked", "", ""});
  EXPECT_EQ(m->text,
            "An error (File Is Locked (32)) was experienced when attempting to update a record "
            "from the file.  Probable Cause: Locked.");
}

TEST_F(StandardWarningTest, ButtonsIconsAndAnswers) {
  // No reply is scripted yet, so the result is the default button. For 32 and 16 that is Cancel,
  // the choice that neither deletes nor retries.
  EXPECT_EQ(StandardWarning(32, "", ""), kButtonCancel);
  EXPECT_EQ(shown.back().icon, WarningIcon::Question);
  EXPECT_EQ(shown.back().buttons, kButtonOk | kButtonCancel);
  EXPECT_EQ(StandardWarning(16, "", ""), kButtonCancel);
  EXPECT_EQ(shown.back().buttons, kButtonYes | kButtonNo | kButtonCancel);
  answer = kButtonYes;
  EXPECT_EQ(StandardWarning(37, "", ""), kButtonYes);
  // An unknown number returns 0 without reaching the presenter, which is why the count below stays
  // at three after four calls.
  EXPECT_EQ(StandardWarning(99, "", ""), 0);
  EXPECT_EQ(shown.size(), 3u);
}

// A fatal warning hands back kWarningEndsRun and leaves its closing text to be fetched, so the
// caller does the ending and the test process lives on.
TEST_F(StandardWarningTest, FatalWarningsEndTheRunNotTheProcess) {
  EXPECT_EQ(StandardWarningText(1, "APVendor"), kWarningEndsRun);
  EXPECT_EQ(LastWarningClosingText(), "Invalid File!");
  answer = kButtonYes;
  // Warning 2 depends on the reply: Yes lets the run go on, while No, below, ends it with "Invalid
  // Key!" as closing text.
  EXPECT_EQ(StandardWarningText(2, "APVendor"), 2);
  answer = kButtonNo;
  EXPECT_EQ(StandardWarningText(2, "APVendor"), kWarningEndsRun);
  EXPECT_EQ(LastWarningClosingText(), "Invalid Key!");
  // Takes the number alone. The error is still the untouched one, so an empty text and code 0 give
  // " (0)" inside the sentence's own brackets.
  StandardWarningPlain(36);
  EXPECT_EQ(shown.back().text,
            "Error: ( (0)) attempting to open the current VIEW. Filter and Range Limits ignored.");
}

}  // namespace
}  // namespace twkap
