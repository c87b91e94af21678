// Two stations on one company: OK on the PO form writes what its user changed in the header over
// the header as another station (a process of its own, with its own connection) left it.
#include <sys/wait.h>
#include <unistd.h>

#include "twkap/purchase_orders/printing/po_print_records.h"
#include "window_fixture.h"

namespace po_test {
namespace {

namespace pp = twkap::po_print;

class Stations : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    UserFileRecord u;
    u.UserID = "BOB";
    u.ChangePONumbers = 1;
    put("UserFile", u);
  }
  // Runs `work` as another station on the company; its exit code, 0 when all went well.
  void otherStation(const std::function<int()>& work) {
    const pid_t other = ::fork();
    if (other == 0) {
      db::Database own;
      if (own.Open(path()) != db::Level::Benign) ::_exit(90);
      db::Database::setCurrent(&own);
      rt::setPresenter([](const rt::Message& m) { return m.defaultButton; });
      UserID = "BOB";
      const int rc = work();
      own.Close();
      ::_exit(rc);
    }
    int status = 0;
    ::waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other station: " << status;
  }
  // A text shown in a window's message or said by the rules (the fixture's presenter).
  bool said(const std::string& text) const {
    for (const auto* list : {&drv.shown(), &shown})
      for (const auto& s : *list)
        if (s.find(text) != std::string::npos) return true;
    return false;
  }
};

// Bob renumbers every PO from 9004 through "Generate Purchase Orders" and flags it printed.
int renumberAndPrint() {
  pp::PrintState& st = pp::state();
  st = pp::PrintState{};
  st.printCondition = "All";
  st.assignPONumber = "A";
  st.setPrintedFlag = true;
  st.poNumber = 9004;
  DecimalVariable = rt::Decimal(0);
  if (pp::CREATEPOPRINT() != 1) return 1;
  pp::flagPrinted();
  return 0;
}

TEST_F(Stations, OKKeepsWhatAnotherStationChangedInTheHeader) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10)});
  changePO(id, [&](ui::Screen& f) {
    otherStation(renumberAndPrint);
    f.type("?POM:FOB", "Destination");
    f.press("?OK");
  });
  POMasterRecord h;
  ASSERT_TRUE(po::readPO(id, h));
  EXPECT_EQ(rt::clip(h.PONumber.str()), "9004") << "the other station's number";
  EXPECT_EQ(rt::clip(h.PrintFlag.str()), "1") << "the other station's print flag";
  EXPECT_EQ(rt::clip(h.FOB.str()), "Destination") << "this user's change";
  EXPECT_FALSE(said("Record Changed By Another Station"));
  // the buffer the calling list reads holds the PO as stored
  EXPECT_EQ(rt::clip(POM.PONumber.str()), "9004");
  EXPECT_EQ(rt::clip(POM.PrintFlag.str()), "1");
  EXPECT_EQ(rt::clip(POM.FOB.str()), "Destination");
}

// Both stations change one field of the header to different values: OK refuses, and the other
// station's value stays.
TEST_F(Stations, AFieldChangedAtBothStationsIsRefused) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10)});
  changePO(id, [&](ui::Screen& f) {
    otherStation([id] {
      POMasterRecord h;
      if (!po::readPO(id, h)) return 1;
      std::vector<PODetailRecord> lines = po::linesOf(id);
      const POMasterRecord opened = h;
      const std::vector<PODetailRecord> linesOpened = lines;
      h.FOB = "Origin";
      return po::savePO(h, lines, false, 0, &linesOpened, &opened).ok ? 0 : 1;
    });
    f.type("?POM:FOB", "Destination");
    drv.answer(1);   // the refusal
    f.press("?OK");
    f.press("?Cancel");
  });
  POMasterRecord h;
  ASSERT_TRUE(po::readPO(id, h));
  EXPECT_EQ(rt::clip(h.FOB.str()), "Origin");
  EXPECT_TRUE(said("Record Changed By Another Station"));
}

}  // namespace
}  // namespace po_test
