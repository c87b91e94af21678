/*
 * Turns short lists of field names into full ones, finds the declaration behind a full name, and
 * reads the field's bytes from a record as an rt::Value. The declaration that fieldOfFile returns
 * gives readFieldValue the offset and kind it needs.
 */
#include "twkap/shared/record_fields.h"

#include <cctype>
#include <cstdint>
#include <sstream>

namespace twkap {

std::vector<std::string> expandFieldNames(const std::string& prefix, const std::string& list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  std::string w;
  while (in >> w) {
    const size_t dots = w.find("..");
    if (dots == std::string::npos) {
      out.push_back(prefix + ":" + w);
      continue;
    }
    // For "UD1..10" dots is 3 and digits steps back to 2, which gives the stem "UD" and the
    // numbers 1 and 10. Both sides need a number, since std::stoi throws without one.
    size_t digits = dots;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(w[digits - 1]))) --digits;
    const std::string stem = w.substr(0, digits);
    const int from = std::stoi(w.substr(digits, dots - digits)), to = std::stoi(w.substr(dots + 2));
    for (int i = from; i <= to; ++i) out.push_back(prefix + ":" + stem + std::to_string(i));
  }
  return out;
}

const db::FieldDef* fieldOfFile(const db::FileDef& def, const std::string& fullName) {
  // A name without a colon is looked up whole, because npos + 1 wraps to 0. The prefix is dropped
  // without being compared with the file.
  const int i = def.fieldIndex(fullName.substr(fullName.find(':') + 1));
  return i < 0 ? nullptr : &def.fields[size_t(i)];
}

rt::Value readFieldValue(const db::FieldDef& f, const void* record) {
  // The offset is added to whatever pointer is given, so writeRefusal can pass one already moved
  // on to an array element.
  const char* p = static_cast<const char*>(record) + f.offset;
  switch (f.kind) {
    case db::Kind::Byte: return rt::Value(static_cast<long long>(*reinterpret_cast<const uint8_t*>(p)));
    case db::Kind::Short: return rt::Value(static_cast<long long>(*reinterpret_cast<const int16_t*>(p)));
    case db::Kind::UShort: return rt::Value(static_cast<long long>(*reinterpret_cast<const uint16_t*>(p)));
    case db::Kind::ULong: return rt::Value(static_cast<long long>(*reinterpret_cast<const uint32_t*>(p)));
    case db::Kind::Long:
    case db::Kind::Date:
    case db::Kind::Time: return rt::Value(static_cast<long long>(*reinterpret_cast<const int32_t*>(p)));
    case db::Kind::Real: return rt::Value(*reinterpret_cast<const double*>(p));
    case db::Kind::Decimal: return rt::Value(rt::Decimal::fromScaled(f.getDec(p), f.places));
    case db::Kind::String: return rt::Value(std::string(f.getText(p)));
    case db::Kind::Opaque: return rt::Value(std::string(p, f.size));
  }
  return rt::Value();
}

}  // namespace twkap
