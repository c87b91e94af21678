// The numbers of documents typed as text (a check's number, a purchase order's): each is the one
// number it is, however it was typed, or is refused by name; never kept beside the same number
// typed another way.
#pragma once

#include <string>
#include <string_view>

namespace twkap {

struct TypedNumber {
  std::string text;      // as it is kept and compared: blanks around dropped, a number as its digits
  std::string problem;   // why the text cannot be taken ("" when it can)
};

// Reads a document number. The blanks around it are dropped. A text of digits and the marks numbers
// are written with (a "+" or "#" in front, grouping commas, a decimal point, a "-", blanks between,
// an exponent) is the whole number it writes, kept as its digits without leading zeros:
// "010246", "+10246", "#10246", "10,246" and "10246.00" are 10246. Such a text that writes no one
// whole number of digits ("10246-", "1e4", "10,24,6", "102.46", "10 246") is refused, named by
// `what` ("Check number"), as is a text holding a decimal digit of another script than ASCII
// ("１０２４６", fullwidth). Any other text ("Copy of 2605", "Card") is kept as typed.
TypedNumber readDocumentNumber(std::string_view typed, std::string_view what);

}  // namespace twkap
