// The check layout registry: a layout registered by name is found and run; a missing one says so.
#include <gtest/gtest.h>

#include "twkap/checks/windows/check_layouts.h"

namespace {

using namespace twkap::checks;

TEST(CheckLayouts, RegisteredLayoutRunsWithThePass) {
  registerCheckLayout("TestLayoutA", [](const CheckLayoutCall& call) {
    CheckLayoutResult r;
    // One page is counted for each print record, so the three blank records below come back as 3
    // only if the layout was handed this very run.
    r.pages = int(call.run.PrintRecords.size());
    return r;
  });
  CheckRunState run;
  run.PrintRecords.resize(3);
  CheckLayoutResult r = runCheckLayout("TestLayoutA", {run, Output::PdfOnly, "/tmp/x.pdf"});
  EXPECT_TRUE(r.completed());
  EXPECT_EQ(r.pages, 3);
  // The registry outlives the test, so the name is taken out again before later tests in the same
  // process can find it.
  unregisterCheckLayout("TestLayoutA");
  EXPECT_EQ(findCheckLayout("TestLayoutA"), nullptr);
}

TEST(CheckLayouts, MissingLayoutIsAnErrorNeverASuccess) {
  CheckRunState run;
  // One record waits to print, so the zero pages below come from the missing layout, not from an
  // empty run.
  run.PrintRecords.resize(1);
  CheckLayoutResult r = runCheckLayout("PrintAPNoSuchStock", {run, Output::PdfOnly, "/tmp/x.pdf"});
  EXPECT_FALSE(r.completed());
  EXPECT_EQ(r.pages, 0);
  EXPECT_EQ(r.problem, "The check layout PrintAPNoSuchStock is not available.");
}

}  // namespace
