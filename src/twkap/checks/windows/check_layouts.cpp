/*
 * Keeps one mutex-guarded table from layout name to callable and runs a layout by looking up its
 * name, so a layout must be registered before it is run.
 */
#include "twkap/checks/windows/check_layouts.h"

#include <map>
#include <mutex>

namespace twkap::checks {

namespace {

struct Registry {
  std::mutex lock;
  std::map<std::string, CheckLayout> layouts;
};

Registry& registry() {
  static Registry r;   // built on first use, so registrations from any library load order work
  return r;
}

}  // namespace

void registerCheckLayout(const std::string& name, CheckLayout layout) {
  auto& r = registry();
  std::lock_guard g(r.lock);
  r.layouts[name] = std::move(layout);
}

void unregisterCheckLayout(const std::string& name) {
  auto& r = registry();
  std::lock_guard g(r.lock);
  r.layouts.erase(name);
}

// The pointer leads into the map's node: adding other names leaves it valid, erasing this name
// ends it, and registering the name again replaces the function behind it.
const CheckLayout* findCheckLayout(const std::string& name) {
  auto& r = registry();
  std::lock_guard g(r.lock);
  auto it = r.layouts.find(name);
  return it == r.layouts.end() ? nullptr : &it->second;
}

std::vector<std::string> checkLayoutNames() {
  auto& r = registry();
  std::lock_guard g(r.lock);
  std::vector<std::string> names;
  for (const auto& [name, fn] : r.layouts) names.push_back(name);
  return names;
}

CheckLayoutResult runCheckLayout(const std::string& name, const CheckLayoutCall& call) {
  const CheckLayout* layout = findCheckLayout(name);
  // An empty function can be registered too; calling it would throw std::bad_function_call, so it
  // is answered like an unknown name.
  if (!layout || !*layout) {
    CheckLayoutResult r;
    r.problem = "The check layout " + name + " is not available.";
    return r;
  }
  // The lookup has released the lock by now, so a layout can itself call the registry without
  // deadlocking on the non-recursive mutex.
  return (*layout)(call);
}

}  // namespace twkap::checks
