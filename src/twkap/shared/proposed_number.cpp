/*
 * Searches for a free record number and words the notice that a number was changed.
 */
#include "twkap/shared/proposed_number.h"

#include "twkap/shared/record_work.h"

namespace twkap {

uint32_t firstFreeNumber(uint32_t from, uint32_t largest, const std::function<bool(uint32_t)>& taken) {
  // The test for 0 ends the search when n wraps past 4294967295; it also makes a `from` of 0 give
  // 0 at once.
  for (uint32_t n = from; n != 0 && n <= largest; ++n)
    if (!taken(n)) return n;
  return 0;
}

std::string numberChangedText(const std::string& what, const std::string& from, const std::string& to) {
  return "The automatically assigned " + what + " will be changed |from " + from + " to " + to + ".";
}

void tellNumberChanged(const std::string& what, const std::string& from, const std::string& to) {
  notify(numberChangedText(what, from, to), what + " Change", rt::Icon::Information);
}

}  // namespace twkap
