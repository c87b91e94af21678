#include "rt/settings.h"

#include <atomic>
#include <charconv>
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

}  // namespace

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
  auto x = number(Fetch(procedure, kX)), y = number(Fetch(procedure, kY));
  auto w = number(Fetch(procedure, kWidth)), h = number(Fetch(procedure, kHeight));
  if (!x || !y || !w || !h || *w <= 0 || *h <= 0) return false;
  place = WindowPlace{*x, *y, *w, *h, number(Fetch(procedure, kMaximized)).value_or(0) != 0};
  return true;
}

bool INIClass::Update(std::string_view procedure, const WindowPlace& place) {
  if (file_.empty() || procedure.empty()) return false;
  const std::string x = std::to_string(place.x), y = std::to_string(place.y), w = std::to_string(place.width),
                    h = std::to_string(place.height);
  return putIni(file_, procedure, {{kX, x}, {kY, y}, {kWidth, w}, {kHeight, h}, {kMaximized, place.maximized ? "1" : "0"}});
}

INIClass& settings() {
  static INIClass builtIn;
  INIClass* m = current.load();
  return m ? *m : builtIn;
}

INIClass* setSettings(INIClass* manager) { return current.exchange(manager); }

}  // namespace rt
