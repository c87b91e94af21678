/*
 * Lets the user name a file and writes the report lines to it, showing a message when the write
 * fails.
 */
#include "suite/windows/report_kit.h"

#include <stdexcept>

#include "report/output.h"
#include "ui/services.h"

namespace suite {

bool REPORTEXPORT(const std::vector<std::string>& lines, std::string fileName,
                  const std::string& title, const std::string& masks) {
  // The dialog starts from fileName and puts the chosen path in it.
  if (!ui::fileDialog(title, fileName, masks, ui::FileSave)) return false;
  try {
    report::writeExport(lines, fileName);
    return true;
  } catch (const std::exception& e) {
    ui::message(std::string("The export file could not be written: ") + e.what(), title,
                ui::Icon::Exclamation);
    return false;
  }
}

}  // namespace suite
