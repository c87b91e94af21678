// Fuzzes picture parsing, DEFORMAT and FORMAT: the input is a picture, a newline and a shown text.
// Any picture text may be refused with std::invalid_argument; nothing else may escape or crash, and
// a number that DEFORMAT reads must format again through the same picture.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "rt/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t nl = input.find('\n');
  std::string_view pictureText = input.substr(0, nl);
  std::string_view shown = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
  try {
    rt::Picture picture(pictureText);
    std::string plain = picture.deformat(shown);
    (void)picture.format(shown);
    if (!plain.empty() && picture.kind() != 's' && picture.kind() != 'k') {
      auto value = rt::Decimal::parse(plain);
      if (!value && picture.kind() != 'e' && picture.kind() != 'p') __builtin_trap();
      if (value) (void)picture.format(*value);
    }
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
