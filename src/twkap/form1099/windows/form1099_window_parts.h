#pragma once
// What the 1099 windows and the 1099 form reports share: the print heights of the options and the
// vendors tagged in the options window.
#include <cstdint>
#include <string>
#include <vector>

#include "twkap/shared/globals.h"

namespace twkap::form1099 {

inline const std::vector<std::string> kHeights = {"Highest", "Higher", "Normal", "Lower", "Lowest"};

inline std::vector<uint32_t> taggedIds() {
  std::vector<uint32_t> out;
  for (size_t i = 1; i <= TagQue.records(); ++i) out.push_back(TagQue.at(i)->ID);
  return out;
}

}  // namespace twkap::form1099
