// Byte layouts of the record files that the suite keeps byte for byte: every field in record order
// with its offset and length in the stored record image.  The layouts are kept as data next to the
// declarations so that a test can hold the declarations to them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace twkap {

struct LayoutField {
  const char* name;   // the field's name in the declaration (Reserved<offset> for a kept stretch)
  uint32_t offset;    // from the start of the record
  uint32_t length;    // bytes in the record image (packed decimals: digits / 2 + 1)
};

struct RecordLayout {
  std::string_view file;
  uint32_t size;      // bytes of the whole record
  std::span<const LayoutField> fields;
};

const std::vector<RecordLayout>& recordLayouts();

}  // namespace twkap
