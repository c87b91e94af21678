// How the rules speak to the user: the one interface through which posting, payment selection,
// invoice batches and entry ask their questions and give their warnings. The window that runs a
// rule implements it with message boxes and lookups; a test answers it from a script.
#pragma once

#include <cstdint>
#include <string>

namespace twkap {

class Prompts {
 public:
  virtual ~Prompts() = default;
  // A question with buttons given as "&Yes|&No"; answers the position of the button pressed (1 on).
  virtual int ask(const std::string& text, const std::string& title, const std::string& buttons,
                  int defaultButton = 1) = 0;
  // A message with an OK button.
  virtual void tell(const std::string& text, const std::string& title) = 0;
  // A notice with an OK button that reports no fault (a reminder): shown with the information icon.
  virtual void inform(const std::string& text, const std::string& title) { tell(text, title); }
  // A warning with an OK button (a refusal or a failure); the window may sound the warning beep.
  virtual void warn(const std::string& text, const std::string& title) { tell(text, title); }
  virtual void beep() {}
  // Long work starts (true) or ends (false): the window shows the busy cursor.
  virtual void busy(bool) {}
  // The co-payee of a check to `vendorId` (0 none); the window shows the co-payee lookup.
  virtual uint32_t coPayee(uint32_t /*vendorId*/, uint32_t suggested) { return suggested; }
};

}  // namespace twkap
