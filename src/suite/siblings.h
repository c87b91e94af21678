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

// The nine sibling modules, in the order they are started and closed.
#define TWK_SUITE_SIBLINGS(X) X(twkdata) X(twkmisc) X(twkar) X(twkeq) X(twkgl) X(twkjc) X(twkin) X(twkm2) X(twkpr)

#define TWK_SUITE_SIBLING_NAME(mod) #mod,
inline constexpr std::array<std::string_view, 9> kSiblingModules{TWK_SUITE_SIBLINGS(TWK_SUITE_SIBLING_NAME)};
#undef TWK_SUITE_SIBLING_NAME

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

#define TWK_SUITE_SIBLING(mod)                               \
  namespace mod {                                            \
  void INIT(rt::ErrorClass* errors, rt::INIClass* settings); \
  void KILL();                                               \
  }
TWK_SUITE_SIBLINGS(TWK_SUITE_SIBLING)
#undef TWK_SUITE_SIBLING

}  // namespace suite
