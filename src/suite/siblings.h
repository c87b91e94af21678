// Start and close entries of the suite's sibling modules, as the module calls them.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class ErrorClass;
class INIClass;
}  // namespace rt

namespace suite {

// The siblings in the order they are started and closed.
inline constexpr std::array<std::string_view, 9> kSiblingModules{
    "twkdata", "twkmisc", "twkar", "twkeq", "twkgl", "twkjc", "twkin", "twkm2", "twkpr"};

// What one sibling holds after its entries were called.
struct SiblingState {
  bool initialised = false;
  bool closed = false;
  rt::ErrorClass* errors = nullptr;   // as the caller passed them
  rt::INIClass* settings = nullptr;
};

SiblingState Sibling(std::string_view module);
// "twkdata:INIT", "twkdata:KILL" ... in the order of the calls.
std::vector<std::string> SiblingCalls();
void ResetSiblings();  // for tests

#define TWK_SUITE_SIBLING(mod)                            \
  namespace mod {                                         \
  void INIT(rt::ErrorClass* errors, rt::INIClass* settings); \
  void KILL();                                            \
  }
TWK_SUITE_SIBLING(twkdata)
TWK_SUITE_SIBLING(twkmisc)
TWK_SUITE_SIBLING(twkar)
TWK_SUITE_SIBLING(twkeq)
TWK_SUITE_SIBLING(twkgl)
TWK_SUITE_SIBLING(twkjc)
TWK_SUITE_SIBLING(twkin)
TWK_SUITE_SIBLING(twkm2)
TWK_SUITE_SIBLING(twkpr)
#undef TWK_SUITE_SIBLING

}  // namespace suite
