/*
 * Stops at the first test that fails; a test with no "=" or with a field number outside 1 to 15 is
 * skipped, so a list holding no usable test passes the record.
 */
#include "twkap/shared/user_field_tests.h"

#include <cstdlib>

#include "rt/text.h"

namespace twkap {

bool passesUserFieldTests(const std::vector<std::string>& tests, const std::function<std::string(int)>& field) {
  for (const std::string& test : tests) {
    const std::string t = rt::clip(test);
    const size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    const int n = std::atoi(t.substr(0, eq).c_str());
    if (n < 1 || n > 15) continue;
    std::string want = rt::upper(t.substr(eq + 1));
    const std::string have = rt::upper(rt::clip(field(n)));
    // "3=AB*" asks only that field 3 begins with AB; a bare "*" leaves nothing to compare and so
    // takes even a blank field.
    if (!want.empty() && want.back() == '*') {
      want.pop_back();
      if (have.compare(0, want.size(), want) != 0) return false;
    } else if (have != want) {
      return false;
    }
  }
  return true;
}

}  // namespace twkap
