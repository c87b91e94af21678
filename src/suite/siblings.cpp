#include "suite/siblings.h"

#include <map>
#include <mutex>

namespace suite {
namespace {

std::mutex g_mutex;
std::map<std::string, SiblingState, std::less<>> g_state;
std::vector<std::string> g_calls;

void Init(std::string_view module, rt::ErrorClass* errors, rt::INIClass* settings) {
  std::lock_guard lock(g_mutex);
  auto& s = g_state[std::string(module)];
  s.initialised = true;
  s.errors = errors;
  s.settings = settings;
  g_calls.push_back(std::string(module) + ":INIT");
}

void Kill(std::string_view module) {
  std::lock_guard lock(g_mutex);
  g_state[std::string(module)].closed = true;
  g_calls.push_back(std::string(module) + ":KILL");
}

}  // namespace

SiblingState Sibling(std::string_view module) {
  std::lock_guard lock(g_mutex);
  auto it = g_state.find(module);
  return it == g_state.end() ? SiblingState{} : it->second;
}

std::vector<std::string> SiblingCalls() {
  std::lock_guard lock(g_mutex);
  return g_calls;
}

void ResetSiblings() {
  std::lock_guard lock(g_mutex);
  g_state.clear();
  g_calls.clear();
}

#define TWK_SUITE_SIBLING(mod)                                        \
  void mod::INIT(rt::ErrorClass* errors, rt::INIClass* settings) {    \
    Init(#mod, errors, settings);                                     \
  }                                                                   \
  void mod::KILL() { Kill(#mod); }
TWK_SUITE_SIBLINGS(TWK_SUITE_SIBLING)
#undef TWK_SUITE_SIBLING

}  // namespace suite
