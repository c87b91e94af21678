// Running the command-line tools the tests check output with (poppler's pdftotext, pdfsig …).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace twk_test {

// What a shell command prints; with withErrors its error output too.
inline std::string commandOutput(const std::string& command, bool withErrors = false) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> f(::popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r"),
                                          ::pclose);
  char buf[4096];
  for (std::size_t n; f && (n = std::fread(buf, 1, sizeof buf, f.get())) > 0;) out.append(buf, n);
  return out;
}

// The text of a PDF as pdftotext lays it out (blank when it cannot be read).
inline std::string pdfText(const std::string& pdf) { return commandOutput("pdftotext -layout '" + pdf + "' -"); }

}  // namespace twk_test
