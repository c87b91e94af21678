// The help pages (and the notices standing in for a page not found) the program opens while a test
// runs, kept in place of a browser; the program's own opener is back when the object goes.
#pragma once

#include <string>
#include <vector>

#include "suite/kits.h"

namespace twk_test {

struct HelpPagesShown {
  std::vector<std::string> pages;
  HelpPagesShown() {
    suite::HelpObject::SetOpener([this](const std::string& url) { return pages.push_back(url), true; });
    suite::HelpObject::SetNotice([this](const std::string& text, const std::string&) { pages.push_back(text); });
  }
  ~HelpPagesShown() {
    suite::HelpObject::SetOpener({});
    suite::HelpObject::SetNotice({});
  }
  HelpPagesShown(const HelpPagesShown&) = delete;
  HelpPagesShown& operator=(const HelpPagesShown&) = delete;
  std::string last() const { return pages.empty() ? std::string() : pages.back(); }
};

}  // namespace twk_test
