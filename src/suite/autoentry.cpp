/*
 * Decides which entries may have their typed values remembered, and passes those values to a store
 * and back as suggestions. InitGlobals creates the store, InitSection names the section and
 * RegControl ties control numbers to entry names, in that order. Update and Offer then look the
 * name up and do nothing for a control that was never registered, which is also how sensitive
 * entries stay out.
 */
#include <algorithm>
#include <cctype>

#include "suite/kits.h"

namespace suite {
namespace {

std::string Upper(std::string_view s) {
  std::string u(s);
  for (auto& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

}  // namespace

bool IsSensitiveEntry(std::string_view entryName) {
  // "?PRDD:Account" becomes prefix PRDD and field ACCOUNT: case, a leading "EIP:" and then a "?"
  // are dropped, and the last colon splits the rest.
  std::string n = Upper(entryName);
  if (n.rfind("EIP:", 0) == 0) n.erase(0, 4);
  if (!n.empty() && n[0] == '?') n.erase(0, 1);
  const size_t colon = n.rfind(':');
  const std::string field = colon == std::string::npos ? n : n.substr(colon + 1);
  const std::string prefix = colon == std::string::npos ? "" : n.substr(0, colon);
  if (field.find("ROUTING") != std::string::npos) return true;
  // SSN must be the whole field, since as a part it would also match CLASSNAME.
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

void EasyAutoEntryClass::InitGlobals(std::string_view, std::string_view, int) {
  // The memory is kept in the company's database whatever file the caller names.
  storeFile_ = DatabaseAutoEntryStore::kFileName;
  store_ = std::make_shared<DatabaseAutoEntryStore>();
}

void EasyAutoEntryClass::InitSection(std::string_view section, int) {
  section_ = section;
  // Registrations belong to one section, so controls are registered after this call.
  entries_.clear();
}

bool EasyAutoEntryClass::RegControl(int control, std::string_view name, int, int, int) {
  if (IsSensitiveEntry(name)) return false;
  entries_[control] = std::string(name);
  return true;
}

void EasyAutoEntryClass::UnRegControl(int control) { entries_.erase(control); }

void EasyAutoEntryClass::Update(int control, std::string_view value) {
  // Trailing spaces are cut, and a blank value is not remembered.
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
  // The prefix is matched without regard to case; an empty one matches every value, in the store's
  // order.
  const std::string p = Upper(prefix);
  for (auto& v : store_->values(section_, it->second))
    if (Upper(v).rfind(p, 0) == 0) out.push_back(v);
  return out;
}

}  // namespace suite
