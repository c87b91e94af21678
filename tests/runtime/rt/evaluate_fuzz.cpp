// Feeds arbitrary text to the expression evaluator. A bad expression must end in ExpressionError;
// anything else escaping (another exception, a crash, a hang) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rt/decimal.h"
#include "rt/evaluate.h"
#include "rt/text.h"

namespace {

struct Fixture {
  rt::String<50> name{"Acme Supply"};
  uint32_t id = 120;
  uint8_t active = 1;
  rt::Dec<15, 2> amount{*rt::Decimal::parse("-1234.56")};
  double rate = 0.125;
  std::string text = "O";
  rt::Bindings b;
  Fixture() {
    b.bind("APV:VendorName", name);
    b.bind("APV:VendorID", id);
    b.bind("APV:Active", active);
    b.bind("APV:Amount", amount);
    b.bind("APV:Rate", rate);
    b.bind("LOC:Text", text);
    b.bind("Getter", [] { return rt::Value("12.50"); });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Fixture f;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    rt::Expression e = rt::Expression::parse(text, f.b);
    rt::Value v = e.evaluate();
    (void)v.toText();
    (void)v.truth();
  } catch (const rt::ExpressionError&) {
  }
  int code = 0;
  (void)rt::evaluate(text, f.b, &code);
  return 0;
}
