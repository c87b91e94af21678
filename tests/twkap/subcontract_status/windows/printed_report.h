// A subcontract status format printed through the dispatcher, as the list's Print does, to a PDF
// file; answers the PDF's text.
#pragma once

#include <string>

#include "../fixture.h"
#include "command.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"

namespace status_test {

inline std::string printedReport(APLimitsRecord f, const std::string& pdf) {
  std::string error;
  EXPECT_TRUE(ss::saveFormat(f, nullptr, error)) << error;
  ui::Driver driver;
  const std::string fmt = rt::clip(f.ReportFormat.str()).substr(0, 1);
  driver.onOpen(fmt == "D" || fmt == "A" ? "Progress..." : "Calculating Totals", [](ui::Screen&) {});
  driver.answer(std::string("Generate PDF File"));
  driver.answerFile(pdf);
  driver.onOpen("Please Wait...", [](ui::Screen&) {});
  driver.answer(std::string("&No"));
  APL = f;
  ReportFilter = std::to_string(f.LimitID);
  twkap::PRINTAPSUBSTATSERVER();
  for (const auto& fl : driver.failures()) ADD_FAILURE() << fl;
  return twk_test::pdfText(pdf);
}

}  // namespace status_test
