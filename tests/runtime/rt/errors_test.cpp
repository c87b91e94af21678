/*
 * Checks how ErrorClass composes messages and which presenter gets to show them. The fixture's
 * presenter records each message in shown and returns answer as the pressed button, so a test can
 * read back both the text and the choice. Error codes and procedure names live in a status kept
 * per thread, apart from the handler.
 */
#include "rt/errors.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Installs a recording presenter for the test and restores the previous one after it.
class ErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda captures this, so it has to be uninstalled before the fixture is destroyed, which
    // TearDown() does. It reads answer at call time, which lets a test change the reply midway.
    previous_ = rt::setPresenter([this](const rt::Message& m) {
      shown.push_back(m);
      return answer;
    });
    rt::errorStatus() = {};
  }
  void TearDown() override {
    rt::setPresenter(previous_);
    rt::errorStatus() = {};
  }
  std::vector<rt::Message> shown;
  int answer = rt::Button::Ok;

 private:
  rt::Presenter previous_;
};

TEST_F(ErrorsTest, DeleteNotAllowedNamesTheProcedure) {
  rt::ErrorClass handler;
  handler.SetProcedureName("UpdatePRDDepVendor   ");
  EXPECT_EQ(handler.ThrowMessage(rt::Msg::DeleteDisabled), rt::Button::Ok);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].id, 14);
  EXPECT_NE(shown[0].text.find("deletions are not allowed"), std::string::npos);
  EXPECT_EQ(shown[0].title, "Invalid Request (UpdatePRDDepVendor)");
  handler.SetProcedureName();
  EXPECT_EQ(handler.Compose(rt::Msg::DeleteDisabled).title, "Invalid Request");
}

TEST_F(ErrorsTest, PlaceholdersAreFilledFromTheThreadsStatus) {
  rt::ErrorClass handler;
  handler.SetFileError(90, "File System Error", "disk full");
  handler.SetField("APV:VendorName");
  EXPECT_EQ(handler.GetErrorCode(), 90);
  EXPECT_EQ(handler.GetError(), "File System Error");
  EXPECT_EQ(handler.GetFileError(), "disk full");
  handler.AddMessage(500, "%Field in %File: %Error [%ErrorCode] %Message", "T %Procedure", rt::Icon::Stop,
                     rt::Button::Yes + rt::Button::No, rt::Button::No);
  answer = rt::Button::Yes;
  EXPECT_EQ(handler.ThrowFile(500, "APVendor"), rt::Button::Yes);
  ASSERT_EQ(shown.size(), 1u);
  // %Error expands to the text, the code and the file error; %ErrorCode is matched as its own
  // name, not as %Error plus Code. %Message is empty here, which leaves the blank at the end.
  EXPECT_EQ(shown[0].text, "APV:VendorName in APVendor: File System Error (90) disk full [90] ");
  EXPECT_EQ(shown[0].icon, rt::Icon::Stop);
  EXPECT_EQ(shown[0].defaultButton, rt::Button::No);
  // A name holding a placeholder is shown as it is, and the caller's text is set off by blanks.
  handler.SetFile("%Error.tps");
  EXPECT_EQ(handler.Compose(rt::Msg::DuplicateKey, "Key: KeyVendorID").text,
            "Adding this record would create a duplicate entry in the file %Error.tps.  Key: KeyVendorID");
  EXPECT_EQ(handler.Compose(9999).text, "Unknown error message number 9999.");
}

TEST_F(ErrorsTest, StatusIsPerThread) {
  rt::ErrorClass handler;
  handler.SetProcedureName("Main");
  handler.SetFileError(33, "Record Not Available");
  // Joined at once, so the checks after it prove that the other thread's writes didn't reach this
  // one.
  std::thread([&] {
    EXPECT_EQ(handler.GetProcedureName(), "");
    EXPECT_EQ(handler.GetErrorCode(), 0);
    handler.SetProcedureName("Other");
  }).join();
  EXPECT_EQ(handler.GetProcedureName(), "Main");
  EXPECT_EQ(handler.GetErrorCode(), 33);
}

TEST_F(ErrorsTest, HostHandlerIsAdoptedAndOwnPresenterWins) {
  struct HostErrors : rt::ErrorClass {
    int thrown = 0;
    int ThrowMessage(int id, std::string_view text) override {
      ++thrown;
      return rt::ErrorClass::ThrowMessage(id, text);
    }
  } host;
  EXPECT_FALSE(rt::hasErrors());
  rt::errors().ThrowMessage(rt::Msg::RecordChanged);  // the built-in handler serves before start-up
  EXPECT_EQ(shown.size(), 1u);
  rt::ErrorClass* previous = rt::setErrors(&host);
  EXPECT_EQ(previous, nullptr);
  EXPECT_TRUE(rt::hasErrors());
  rt::errors().Throw(rt::Msg::RecordChanged);
  // Throw() reaches the override of ThrowMessage(), which passes on to the base class, so the
  // message is both counted and shown.
  EXPECT_EQ(host.thrown, 1);
  int own = 0;
  host.SetPresenter([&](const rt::Message&) { return ++own, rt::Button::Cancel; });
  EXPECT_EQ(rt::errors().Throw(rt::Msg::FileLocked), rt::Button::Cancel);
  EXPECT_EQ(own, 1);
  // Still 2, because the host's own presenter took the last message instead of the fixture's.
  EXPECT_EQ(shown.size(), 2u);
  // host is a local, so it must be withdrawn before the test returns.
  EXPECT_EQ(rt::setErrors(nullptr), &host);
  EXPECT_FALSE(rt::hasErrors());
}

}  // namespace
