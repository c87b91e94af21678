// A check printed in parts carries the part behind a colon ("1001:1", "1001:2"), and its first
// payments may carry the plain "1001": the parts are one check, listed under the highest part, and
// what is done to the check (its void, the periods its void touches) is done to every part.
#pragma once

#include <string>
#include <vector>

namespace twkap {

// The number before the first colon: the check a part belongs to ("1001" of "1001:2").
std::string checkStem(const std::string& number);
// The numbers the payments of the check `number` carry, as APInvPmt holds them: for a part (a
// number with a colon) the plain number and every part of it on file, in key order; any other
// number alone. "10015" is never a part of "1001".
std::vector<std::string> checkPartNumbers(const std::string& number);

}  // namespace twkap
