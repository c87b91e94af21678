#include "twkap/windows/exports.h"

#include <algorithm>
#include <mutex>

namespace twkap {

namespace {
std::mutex g_mutex;
std::vector<ExportedProcedure>& registry() {
  static std::vector<ExportedProcedure> procedures;
  return procedures;
}
}  // namespace

const std::vector<std::string>& menuGroups() {
  static const std::vector<std::string> groups = {"&Vendors", "&Invoices", "&Payments", "&Checks",
                                                  "&Purchase Orders", "&Reports", "&Setup"};
  return groups;
}

std::vector<ExportedProcedure> exportedProcedures() {
  std::vector<ExportedProcedure> out;
  {
    std::lock_guard lock(g_mutex);
    out = registry();
  }
  const auto& groups = menuGroups();
  auto rank = [&](const std::string& g) { return std::find(groups.begin(), groups.end(), g) - groups.begin(); };
  std::stable_sort(out.begin(), out.end(), [&](const ExportedProcedure& a, const ExportedProcedure& b) {
    const auto ra = rank(a.group), rb = rank(b.group);
    if (ra != rb) return ra < rb;
    if (a.group != b.group) return a.group < b.group;  // menus not listed: by name
    if (a.position != b.position) return a.position < b.position;
    return a.caption < b.caption;
  });
  return out;
}

bool registerProcedure(ExportedProcedure procedure) {
  std::lock_guard lock(g_mutex);
  registry().push_back(std::move(procedure));
  return true;
}

}  // namespace twkap
