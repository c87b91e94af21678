#include <gtest/gtest.h>

#include "twkap/frame/standard_warning.h"

namespace twkap {
namespace {

class StandardWarningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWarningPresenter([this](const WarningMessage& m) {
      shown.push_back(m);
      return answer ? answer : m.defaultButton;
    });
    SetFileErrorSource([this] { return error; });
  }
  void TearDown() override {
    SetWarningPresenter(nullptr);
    SetFileErrorSource(nullptr);
  }
  std::vector<WarningMessage> shown;
  FileErrorState error;
  int answer = 0;
};

TEST_F(StandardWarningTest, ComposesTextsFromCallerTextsAndError) {
  struct Case {
    int number;
    const char *t1, *t2;
    const char *title, *text;
  };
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
    ASSERT_TRUE(m) << c.number;
    EXPECT_EQ(m->title, c.title) << c.number;
    EXPECT_EQ(m->text, c.text) << c.number;
  }
  EXPECT_FALSE(ComposeStandardWarning(0, "", "", error));
  EXPECT_FALSE(ComposeStandardWarning(39, "", "", error));
}

TEST_F(StandardWarningTest, DescribesDriverErrorsAndCutsAt150) {
  EXPECT_EQ(ErrorDescription({90, "x", "5 ", "Access is denied.  "}), "Access is denied. (5)");
  EXPECT_EQ(ErrorDescription({0, "No error", "", ""}), "No error (0)");
  EXPECT_EQ(ErrorDescription({47, std::string(200, 'z'), "", ""}).size(), 150u);
}

TEST_F(StandardWarningTest, WarningFifteenSpeaksOfOtherStationOnCode89) {
  for (int code : {0, 89}) {
    auto m = ComposeStandardWarning(15, "anything", "", {code, "t", "", ""});
    EXPECT_EQ(m->text, "This record was changed by another station.");
  }
  auto m = ComposeStandardWarning(15, "Locked", "", {32, "File Is Locked", "", ""});
  EXPECT_EQ(m->text,
            "An error (File Is Locked (32)) was experienced when attempting to update a record "
            "from the file.  Probable Cause: Locked.");
}

TEST_F(StandardWarningTest, ButtonsIconsAndAnswers) {
  EXPECT_EQ(StandardWarning(32, "", ""), kButtonCancel);
  EXPECT_EQ(shown.back().icon, WarningIcon::Question);
  EXPECT_EQ(shown.back().buttons, kButtonOk | kButtonCancel);
  EXPECT_EQ(StandardWarning(16, "", ""), kButtonCancel);
  EXPECT_EQ(shown.back().buttons, kButtonYes | kButtonNo | kButtonCancel);
  answer = kButtonYes;
  EXPECT_EQ(StandardWarning(37, "", ""), kButtonYes);
  EXPECT_EQ(StandardWarning(99, "", ""), 0);
  EXPECT_EQ(shown.size(), 3u);
}

TEST_F(StandardWarningTest, FatalWarningsEndTheRunNotTheProcess) {
  EXPECT_EQ(StandardWarningText(1, "APVendor"), kWarningEndsRun);
  EXPECT_EQ(LastWarningClosingText(), "Invalid File!");
  answer = kButtonYes;
  EXPECT_EQ(StandardWarningText(2, "APVendor"), 2);
  answer = kButtonNo;
  EXPECT_EQ(StandardWarningText(2, "APVendor"), kWarningEndsRun);
  EXPECT_EQ(LastWarningClosingText(), "Invalid Key!");
  StandardWarningPlain(36);
  EXPECT_EQ(shown.back().text,
            "Error: ( (0)) attempting to open the current VIEW. Filter and Range Limits ignored.");
}

}  // namespace
}  // namespace twkap
