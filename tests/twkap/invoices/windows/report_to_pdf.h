// The next report printed goes to this PDF file, not to the printer or the preview.
#pragma once

#include <filesystem>
#include <string>

#include "ui/driver.h"

namespace twk_test {

inline void printNextReportTo(ui::Driver& drv, const std::filesystem::path& pdf) {
  std::filesystem::remove(pdf);
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(std::string("Generate PDF File"));
  drv.answerFile(pdf.string());
  drv.onOpen("Please Wait...", [](ui::Screen&) {});
  drv.answer(std::string("&No"));   // "View PDF?"
}

}  // namespace twk_test
