// The user-defined field tests of a saved report format: each test is a text "n=text" asking that
// the record's user-defined field n (1 to 15) holds that text, case ignored; a trailing "*" matches
// any ending.  A record passes when every test holds; a test that names no field is passed over.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace twkap {

// `field(n)` gives the record's user-defined field n.
bool passesUserFieldTests(const std::vector<std::string>& tests, const std::function<std::string(int)>& field);

}  // namespace twkap
