/*
 * Turns the built-in page texts into bands of positioned items and hands them out by name. A name
 * that misses the cache is looked up in kPageTexts and parsed line by line, and the result is kept
 * for later calls. A line that cannot be read ends the parse with std::invalid_argument quoting
 * it, and then the page is not cached.
 */
#include "twkap/form1099/page_file.h"

#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace twkap::form1099 {

struct PageText {
  const char* name;
  const char* text;
};
extern const PageText kPageTexts[];

namespace {

// An empty last part is dropped: "a|b|" gives two parts, so a field or text line that ends in "|"
// fails its count of 7.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, '|')) out.push_back(part);
  return out;
}

// std::stoi stops at the first character it cannot use, so "12pt" is refused by comparing `used`
// with the length; an out-of-range number gives the same message.
int number(const std::string& s, const std::string& line) {
  try {
    size_t used = 0;
    const int v = std::stoi(s, &used);
    if (used == s.size()) return v;
  } catch (const std::exception&) {
  }
  throw std::invalid_argument("page file line \"" + line + "\": \"" + s + "\" is not a number");
}

PageFile parse(const std::string& text) {
  PageFile page;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto p = split(line);
    auto need = [&](size_t n) {
      if (p.size() != n) throw std::invalid_argument("page file line \"" + line + "\" has " + std::to_string(p.size()) + " parts");
    };
    if (p[0] == "band") {
      need(3);
      page.bands.push_back({p[1], number(p[2], line), {}});
      continue;
    }
    PageItem item;
    if (p[0] == "field" || p[0] == "text") {
      need(7);
      item.kind = p[0] == "field" ? PageItem::Field : PageItem::Text;
      item.name = p[2];
      item.x = number(p[3], line);
      item.y = number(p[4], line);
      item.width = number(p[5], line);
      item.height = 170;
      (item.kind == PageItem::Field ? item.picture : item.caption) = p[6];
    } else if (p[0] == "line") {
      need(6);
      item.kind = PageItem::Line;
      item.x = number(p[2], line);
      item.y = number(p[3], line);
      item.width = number(p[4], line);
      item.height = number(p[5], line);
    } else {
      throw std::invalid_argument("page file line \"" + line + "\" is of no known kind");
    }
    // Items attach to a band already read, so a band line must precede its items.
    PageBand* band = nullptr;
    for (auto& b : page.bands)
      if (b.name == p[1]) band = &b;
    if (!band) throw std::invalid_argument("page file line \"" + line + "\" names no band above it");
    band->items.push_back(item);
  }
  return page;
}

}  // namespace

const PageItem* PageBand::item(const std::string& n) const {
  for (const auto& i : items)
    if (i.name == n) return &i;
  return nullptr;
}

const PageBand* PageFile::band(const std::string& n) const {
  for (const auto& b : bands)
    if (b.name == n) return &b;
  return nullptr;
}

const PageFile& pageFile(const std::string& name) {
  static std::mutex m;
  static std::map<std::string, PageFile> parsed;
  std::lock_guard lock(m);
  if (auto it = parsed.find(name); it != parsed.end()) return it->second;
  // References into a std::map survive later inserts, so callers may keep the returned page.
  for (const PageText* t = kPageTexts; t->name; ++t)
    if (name == t->name) return parsed[name] = parse(t->text);
  throw std::invalid_argument("no 1099 page file named " + name);
}

}  // namespace twkap::form1099
