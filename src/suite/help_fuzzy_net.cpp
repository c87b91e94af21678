#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "rt/errors.h"
#include "suite/kits.h"

namespace suite {
namespace {

std::mutex g_mutex;
HelpObject::Opener g_opener;
HelpObject::Opener g_fileOpener;
HelpObject::Notice g_notice;
HelpObject::Finder g_bookFind;
HelpObject::Opener g_bookShow;
std::vector<std::string> g_trace;

}  // namespace

// ---- help ----

void HelpObject::Init(std::string_view helpName, int) {
  std::filesystem::path p{std::string(helpName)};
  folder_ = std::filesystem::is_directory(p) ? p.string() : p.parent_path().string();
}

std::string HelpObject::TopicUrl() const {
  if (topic_.empty()) return {};
  HelpObject::Finder find;
  {
    std::lock_guard lock(g_mutex);
    find = g_bookFind;
  }
  if (find)
    if (std::string inBook = find(topic_); !inBook.empty()) return inBook;
  if (folder_.empty()) return {};
  std::string page = topic_, anchor;
  if (auto hash = page.find('#'); hash != std::string::npos) {
    anchor = page.substr(hash);
    page.erase(hash);
  }
  // Topic texts never leave the help folder.
  if (page.find("..") != std::string::npos || (!page.empty() && page[0] == '/')) return {};
  std::filesystem::path file = std::filesystem::path(folder_) / page;
  if (!file.has_extension()) file += ".htm";
  if (!std::filesystem::is_regular_file(file)) return {};
  return "file://" + std::filesystem::absolute(file).string() + anchor;
}

bool HelpObject::Show() const {
  const std::string url = TopicUrl();
  Opener opener;
  Notice notice;
  {
    std::lock_guard lock(g_mutex);
    // a caller's own opener takes every page; else the book opens its own pages and a page of the
    // help folder opens in the desktop's browser
    opener = g_opener ? g_opener : url.rfind("file://", 0) == 0 ? g_fileOpener : g_bookShow;
    notice = g_notice;
  }
  if (!url.empty() && opener && opener(url)) return true;
  const std::string text =
      topic_.empty() ? std::string("No help topic is available for this window.")
                     : "The help page for this window (" + topic_ + ") is not installed.";
  if (notice) {
    notice(text, "Help");
  } else {
    // said to the user in the program's message box, not only to a terminal nobody reads
    rt::Message m;
    m.text = text;
    m.title = "Help";
    m.icon = rt::Icon::Information;
    rt::present(m);
  }
  return false;
}

void HelpObject::SetOpener(Opener opener) {
  std::lock_guard lock(g_mutex);
  g_opener = std::move(opener);
}

void HelpObject::SetFileOpener(Opener opener) {
  std::lock_guard lock(g_mutex);
  g_fileOpener = std::move(opener);
}

void HelpObject::SetBook(Finder find, Opener show) {
  std::lock_guard lock(g_mutex);
  g_bookFind = std::move(find);
  g_bookShow = std::move(show);
}

void HelpObject::SetNotice(Notice notice) {
  std::lock_guard lock(g_mutex);
  g_notice = std::move(notice);
}

// ---- fuzzy ----

void FuzzyClass::SetOption(int option, int value) {
  if (option == kNoCase) noCase_ = value != 0;
  if (option == kWordOnly) wordOnly_ = value != 0;
}

int FuzzyClass::Option(int option) const {
  return option == kNoCase ? noCase_ : option == kWordOnly ? wordOnly_ : 0;
}

int FuzzyClass::Match(std::string_view query, std::string_view text) const {
  auto norm = [&](std::string_view s) {
    std::string o(s);
    if (noCase_)
      for (auto& c : o) c = char(std::tolower(static_cast<unsigned char>(c)));
    return o;
  };
  const std::string q = norm(query), t = norm(text);
  if (q.empty()) return 0;
  if (const size_t at = t.find(q); at != std::string::npos) {
    const bool wordStart = at == 0 || !std::isalnum(static_cast<unsigned char>(t[at - 1]));
    const size_t end = at + q.size();
    const bool wordEnd = end == t.size() || !std::isalnum(static_cast<unsigned char>(t[end]));
    if (!wordOnly_ || (wordStart && wordEnd)) return 100;
  }
  if (wordOnly_) return 0;
  // The share of the query's characters found in order in the text.
  size_t j = 0, hits = 0;
  for (char c : q) {
    const size_t f = t.find(c, j);
    if (f == std::string::npos) continue;
    ++hits;
    j = f + 1;
  }
  return int(hits * 99 / q.size());
}

// ---- network kit trace ----

void NetDebugTrace(std::string_view line) {
  std::lock_guard lock(g_mutex);
  g_trace.emplace_back(line);
  std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

void NetCloseCallBackWindow() {}

std::vector<std::string> NetTraceLog() {
  std::lock_guard lock(g_mutex);
  return g_trace;
}

void ClearNetTraceLog() {
  std::lock_guard lock(g_mutex);
  g_trace.clear();
}

}  // namespace suite
