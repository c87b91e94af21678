#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "suite/kits.h"

namespace suite {
namespace {

std::string Upper(std::string_view s) {
  std::string u(s);
  for (auto& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Tabs, line breaks and backslashes are escaped so that one value stays on one line.
std::string Escape(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '\\') o += "\\\\";
    else if (c == '\t') o += "\\t";
    else if (c == '\n') o += "\\n";
    else if (c == '\r') o += "\\r";
    else o += c;
  }
  return o;
}

std::string Unescape(const std::string& s) {
  std::string o;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[++i];
      o += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      o += s[i];
    }
  }
  return o;
}

}  // namespace

bool IsSensitiveEntry(std::string_view entryName) {
  std::string n = Upper(entryName);
  if (n.rfind("EIP:", 0) == 0) n.erase(0, 4);
  if (!n.empty() && n[0] == '?') n.erase(0, 1);
  const size_t colon = n.rfind(':');
  const std::string field = colon == std::string::npos ? n : n.substr(colon + 1);
  const std::string prefix = colon == std::string::npos ? "" : n.substr(0, colon);
  if (field.find("ROUTING") != std::string::npos) return true;
  if (field.find("FEDERALID") != std::string::npos || field.find("TAXID") != std::string::npos ||
      field == "SSN" || field.find("SOCIALSECURITY") != std::string::npos)
    return true;
  if (field.find("TRANSMITTERCODE") != std::string::npos) return true;
  if (field.find("BANKACCOUNT") != std::string::npos || field.find("EFTACCOUNT") != std::string::npos)
    return true;
  // The direct-deposit record's account number.
  if (prefix == "PRDD" && field == "ACCOUNT") return true;
  return false;
}

FileAutoEntryStore::FileAutoEntryStore(std::string path) : path_(std::move(path)) { load(); }

void FileAutoEntryStore::load() {
  std::ifstream in(path_);
  std::string line;
  while (std::getline(in, line)) {
    const size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) continue;
    values_[{Unescape(line.substr(0, a)), Unescape(line.substr(a + 1, b - a - 1))}].push_back(
        Unescape(line.substr(b + 1)));
  }
}

void FileAutoEntryStore::save() {
  const std::string tmp = path_ + ".new";
  {
    std::ofstream out(tmp, std::ios::trunc);
    if (!out) return;
    for (const auto& [key, vals] : values_)
      for (const auto& v : vals)
        out << Escape(key.first) << '\t' << Escape(key.second) << '\t' << Escape(v) << '\n';
    if (!out.flush()) return;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path_, ec);
}

std::vector<std::string> FileAutoEntryStore::values(const std::string& section,
                                                    const std::string& entry) {
  std::lock_guard lock(mutex_);
  auto it = values_.find({Upper(section), Upper(entry)});
  return it == values_.end() ? std::vector<std::string>{} : it->second;
}

void FileAutoEntryStore::remember(const std::string& section, const std::string& entry,
                                  const std::string& value) {
  std::lock_guard lock(mutex_);
  auto& v = values_[{Upper(section), Upper(entry)}];
  v.erase(std::remove(v.begin(), v.end(), value), v.end());
  v.insert(v.begin(), value);
  if (v.size() > size_t(EasyAutoEntryClass::kMaxValues)) v.resize(EasyAutoEntryClass::kMaxValues);
  save();
}

void EasyAutoEntryClass::InitGlobals(std::string_view file, std::string_view, int) {
  storeFile_ = file;
  store_ = std::make_shared<FileAutoEntryStore>(storeFile_);
}

void EasyAutoEntryClass::InitSection(std::string_view section, int) {
  section_ = section;
  entries_.clear();
}

bool EasyAutoEntryClass::RegControl(int control, std::string_view name, int, int, int) {
  if (IsSensitiveEntry(name)) return false;
  entries_[control] = std::string(name);
  return true;
}

void EasyAutoEntryClass::UnRegControl(int control) { entries_.erase(control); }

void EasyAutoEntryClass::Update(int control, std::string_view value) {
  auto it = entries_.find(control);
  if (!on_ || !store_ || it == entries_.end()) return;
  std::string v(value);
  while (!v.empty() && v.back() == ' ') v.pop_back();
  if (v.empty()) return;
  store_->remember(section_, it->second, v);
}

std::vector<std::string> EasyAutoEntryClass::Offer(int control, std::string_view prefix) const {
  auto it = entries_.find(control);
  if (!on_ || !store_ || it == entries_.end()) return {};
  std::vector<std::string> out;
  const std::string p = Upper(prefix);
  for (auto& v : store_->values(section_, it->second))
    if (Upper(v).rfind(p, 0) == 0) out.push_back(v);
  return out;
}

}  // namespace suite
