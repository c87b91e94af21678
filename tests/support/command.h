// Running the command-line tools the tests check output with (poppler's pdftotext, pdfsig …).
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

// The words of a PDF with their boxes, in points from the page's top-left corner (pdftotext -bbox).
struct PdfWord {
  int page;
  double x0, y0, x1, y1;
  std::string text;
};
inline std::vector<PdfWord> pdfWords(const std::string& pdf) {
  std::vector<PdfWord> out;
  std::istringstream in(commandOutput("pdftotext -bbox '" + pdf + "' -"));
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  int page = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find("<page ") != std::string::npos) ++page;
    std::smatch m;
    if (std::regex_search(line, m, word)) out.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
  }
  return out;
}
// Every pair of words on one page whose boxes share ink room: words printed over each other.
inline std::vector<std::string> overprintedWords(const std::vector<PdfWord>& words) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < words.size(); ++i)
    for (std::size_t j = i + 1; j < words.size(); ++j) {
      const auto &a = words[i], &b = words[j];
      const double across = std::min(a.x1, b.x1) - std::max(a.x0, b.x0), down = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
      if (a.page == b.page && across > 0.3 && down > 2) out.push_back("\"" + a.text + "\" and \"" + b.text + "\"");
    }
  return out;
}

}  // namespace twk_test
