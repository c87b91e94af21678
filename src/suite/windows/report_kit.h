// The suite's report exporter: report lines (fields separated by tabs) written to a text file the
// user names.
#pragma once
#include <string>
#include <vector>

namespace suite {

// Asks for the file in a save dialog and writes the lines, one a line.  False when the user
// cancelled or the file could not be written (which is said).
bool REPORTEXPORT(const std::vector<std::string>& lines, std::string fileName = "Report.txt",
                  const std::string& title = "Export Report",
                  const std::string& masks = "Text Files|*.txt|All Files|*.*");

}  // namespace suite
