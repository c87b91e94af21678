// The posting register after a posting: reached from the host's menu, previewed to PDF.
#include "command.h"
#include "fixture.h"
#include "twkap/windows/exports.h"
#include "twkap/posting/windows/posting_register.h"
#include "ui/driver.h"

namespace posting_test {
namespace {

TEST_F(PostingCompany, TheRegisterOfTheLastPostingIsOnTheReportsMenuAndPrints) {
  bool offered = false;
  for (const auto& p : exportedProcedures())
    offered |= p.group == "&Reports" && p.caption == "&Posting Register" && p.name == "PostingRegister";
  EXPECT_TRUE(offered);

  batch(1);
  invoice(1, 1, {{"G/L Account", "5100", 12345}});
  invoice(1, 2, {{"Job", "", 2500, "J1", "100M"}});
  tag(1);
  ASSERT_TRUE(post(PostInvoiceBatches).posted);
  CompanyName = "Quarry Road Builders";
  DataPath = dir_.string();
  GLO.PrintPreview = 1;
  ui::Driver driver;
  driver.onOpen("Generating Report", [](ui::Screen&) {});
  driver.answer(std::string("Generate PDF File"));
  driver.answerFile((dir_ / "Register.pdf").string());
  driver.onOpen("Please Wait...", [](ui::Screen&) {});
  driver.answer(std::string("&No"));
  PostingRegister();
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(GlobalResponse, 1);
  const std::string text = twk_test::pdfText((dir_ / "Register.pdf").string());
  for (const char* want : {"Posting Register", "Journal 100", "Posted invoice batches: 2 item(s)", "A/P invoice INV-1",
                           "5100", "5000", "2000", "123.45", "Total of journal 100: 4 lines", "148.45"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

}  // namespace
}  // namespace posting_test
