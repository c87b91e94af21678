#include "rt/settings.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "rt/ini.h"

namespace rt {
namespace {

constexpr std::string_view kX = "XPos", kY = "YPos", kWidth = "Width", kHeight = "Height", kMaximized = "Maximize";

std::optional<int> number(const std::string& text) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
  return v;
}

std::atomic<INIClass*> current{nullptr};

std::string& placeScope() {
  static std::string scope;
  return scope;
}

}  // namespace

// The company's key: a hash (64-bit FNV-1a) of what names it, so that a settings file never holds a
// company's folder and its sections stay short.
void setPlaceScope(std::string_view company) {
  if (company.empty()) {
    placeScope().clear();
    return;
  }
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : company) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  placeScope() = text;
}

std::string placeSection(std::string_view procedure) {
  return placeScope().empty() ? std::string(procedure) : std::string(procedure) + "@" + placeScope();
}

void INIClass::Init(std::string_view fileName, int, int, const std::filesystem::path& folder) {
  file_ = iniPath(fileName, folder);
}

std::string INIClass::Fetch(std::string_view section, std::string_view key, std::string_view defaultValue,
                            std::size_t maxLength) const {
  return getIni(file_, section, key, defaultValue, maxLength);
}

bool INIClass::Update(std::string_view section, std::string_view key, std::string_view value) {
  return !file_.empty() && putIni(file_, section, key, value);
}

bool INIClass::Update(std::string_view section, std::string_view key, long long value) {
  return Update(section, key, std::string_view(std::to_string(value)));
}

bool INIClass::Fetch(std::string_view procedure, WindowPlace& place) const {
  if (file_.empty() || procedure.empty()) return false;
  const std::string section = placeSection(procedure);
  auto x = number(Fetch(section, kX)), y = number(Fetch(section, kY));
  auto w = number(Fetch(section, kWidth)), h = number(Fetch(section, kHeight));
  if (!x || !y || !w || !h || *w <= 0 || *h <= 0) return false;
  place = WindowPlace{*x, *y, *w, *h, number(Fetch(section, kMaximized)).value_or(0) != 0};
  return true;
}

bool INIClass::Update(std::string_view procedure, const WindowPlace& place) {
  if (file_.empty() || procedure.empty()) return false;
  const std::string x = std::to_string(place.x), y = std::to_string(place.y), w = std::to_string(place.width),
                    h = std::to_string(place.height);
  return putIni(file_, placeSection(procedure), {{kX, x}, {kY, y}, {kWidth, w}, {kHeight, h}, {kMaximized, place.maximized ? "1" : "0"}});
}

INIClass& settings() {
  static INIClass builtIn;
  INIClass* m = current.load();
  return m ? *m : builtIn;
}

INIClass* setSettings(INIClass* manager) { return current.exchange(manager); }

}  // namespace rt
