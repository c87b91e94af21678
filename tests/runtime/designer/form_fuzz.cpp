// Feeds arbitrary text to the form reader, as a form file from the company's folder would reach the
// designer and the check run. A text that is not a form must end in FormError; anything else
// escaping (another exception, a crash, a hang) is a fault. A form read must be written as a text
// that reads again and writes the same (a second save changes nothing).
#include <cstddef>
#include <cstdint>
#include <string>

#include "designer/form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  designer::Form form;
  try {
    form = designer::parseFormWithOrigins(text).form;
  } catch (const designer::FormError&) {
    return 0;
  }
  const std::string written = designer::writeForm(form);
  if (designer::writeForm(designer::parseForm(written)) != written) __builtin_trap();
  return 0;
}
