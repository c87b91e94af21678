#include "rt/evaluate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "rt/datetime.h"
#include "rt/errors.h"
#include "rt/expression_program.h"
#include "rt/picture.h"

namespace rt {

using namespace expr;

ExpressionError::ExpressionError(std::size_t pos, std::string why, int c)
    : std::runtime_error(pos ? why + " at position " + std::to_string(pos) : why),
      position(pos),
      reason(std::move(why)),
      code(c) {}

// ---------------------------------------------------------------------------------------------
// Bindings

namespace {

std::string upperName(std::string_view name) {
  std::string n;
  n.reserve(name.size());
  for (char c : name) n += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
  while (!n.empty() && n.back() == ' ') n.pop_back();
  while (!n.empty() && n.front() == ' ') n.erase(n.begin());
  return n;
}

}  // namespace

Bindings::Bindings() : scopes_(1) {}

void Bindings::add(std::string_view name, Binding b) { scopes_.back()[upperName(name)] = std::move(b); }

void Bindings::bind(std::string_view name, std::function<Value()> getter) {
  Binding b;
  b.getter = std::move(getter);
  add(name, std::move(b));
}

void Bindings::bindText(std::string_view name, std::function<std::string_view()> getter) {
  Binding b;
  b.textGetter = std::move(getter);
  add(name, std::move(b));
}

void Bindings::bindInteger(std::string_view name, std::function<long long()> getter) {
  Binding b;
  b.integerGetter = std::move(getter);
  add(name, std::move(b));
}

void Bindings::unbind(std::string_view name) {
  const std::string key = upperName(name);
  for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it)
    if (it->erase(key)) return;
}

void Bindings::clear() { scopes_.assign(1, {}); }
void Bindings::pushScope() { scopes_.emplace_back(); }
void Bindings::popScope() {
  if (scopes_.size() > 1) scopes_.pop_back();
  else scopes_.front().clear();
}

const Binding* Bindings::find(std::string_view name) const {
  const std::string key = upperName(name);
  for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it)
    if (auto f = it->find(key); f != it->end()) return &f->second;
  return nullptr;
}

namespace {

Value boolean(bool b) { return Value(b ? 1LL : 0LL); }

Value checkedReal(double d, std::size_t pos) {
  if (std::isnan(d)) return Value(0LL);
  if (!std::isfinite(d)) failAt(pos, "number out of range");
  return Value(d);
}

Value realArith(Bin op, double a, double b, std::size_t pos) {
  switch (op) {
    case Add: return checkedReal(a + b, pos);
    case Sub: return checkedReal(a - b, pos);
    case Mul: return checkedReal(a * b, pos);
    case Div: return b == 0 ? Value(0LL) : checkedReal(a / b, pos);
    case Mod: return b == 0 ? Value(0LL) : checkedReal(std::fmod(a, b), pos);
    default: return checkedReal(std::pow(a, b), pos);
  }
}

Value decimalPower(const Decimal& base, long long exp) {
  Decimal result(1), b = base;
  bool negative = exp < 0;
  unsigned long long e = negative ? static_cast<unsigned long long>(-exp) : static_cast<unsigned long long>(exp);
  while (e) {
    if (e & 1) result = result * b;
    e >>= 1;
    if (e) b = b * b;
  }
  if (negative) {
    if (result.isZero()) return Value(0LL);
    result = Decimal(1) / result;
  }
  return fromDecimal(result);
}

Value arith(Bin op, const Value& x, const Value& y, std::size_t pos) {
  const Value a = x.toNumber(), b = y.toNumber();
  using K = Value::Kind;
  if (a.kind() == K::Real || b.kind() == K::Real) return realArith(op, a.toReal(), b.toReal(), pos);
  if (a.kind() == K::Integer && b.kind() == K::Integer) {
    long long p = a.toInteger(), q = b.toInteger(), r = 0;
    switch (op) {
      case Add:
        if (!__builtin_add_overflow(p, q, &r)) return Value(r);
        break;
      case Sub:
        if (!__builtin_sub_overflow(p, q, &r)) return Value(r);
        break;
      case Mul:
        if (!__builtin_mul_overflow(p, q, &r)) return Value(r);
        break;
      case Div:
        if (q == 0) return Value(0LL);
        if (q != -1 && p % q == 0) return Value(p / q);
        break;
      case Mod:
        if (q == 0 || q == -1) return Value(0LL);
        return Value(p % q);
      default: break;
    }
  }
  try {
    const Decimal p = a.toDecimal(), q = b.toDecimal();
    switch (op) {
      case Add: return fromDecimal(p + q);
      case Sub: return fromDecimal(p - q);
      case Mul: return fromDecimal(p * q);
      case Div: return q.isZero() ? Value(0LL) : fromDecimal(p / q);
      case Mod: return q.isZero() ? Value(0LL) : fromDecimal(p - (p / q).truncated(0) * q);
      default: {
        Decimal e = q.normalized();
        if (e.scale() == 0 && e.mantissa() >= -64 && e.mantissa() <= 64)
          return decimalPower(p, static_cast<long long>(e.mantissa()));
        break;
      }
    }
  } catch (const DecimalOverflow&) {
  } catch (const std::domain_error&) {
  }
  return realArith(op, a.toReal(), b.toReal(), pos);
}

bool comparison(Bin op, const Value& a, const Value& b) {
  int c = compare(a, b);
  switch (op) {
    case Eq: return c == 0;
    case Ne: return c != 0;
    case Lt: return c < 0;
    case Gt: return c > 0;
    case Le: return c <= 0;
    default: return c >= 0;
  }
}

std::string checkedText(std::string s, std::size_t pos) {
  if (s.size() > Expression::kMaxText) failAt(pos, "text result too long");
  return s;
}

long widthArg(const Value& v, std::size_t pos) {
  long long w = v.toInteger();
  if (w > static_cast<long long>(Expression::kMaxText)) failAt(pos, "text result too long");
  return static_cast<long>(w);
}

std::string repeatText(std::string_view s, long length) {
  if (s.empty() || length <= 0) return {};
  const std::size_t n = charCount(s);
  std::string out;
  std::size_t chars = 0;
  while (chars + n <= static_cast<std::size_t>(length)) {
    out += s;
    chars += n;
  }
  return out + cutChars(s, static_cast<std::size_t>(length) - chars);
}

// A date argument: 0 unless it is a day number the calendar knows.
std::optional<Date> dateArg(const Value& v) {
  long long d = v.toInteger();
  if (d < std::numeric_limits<Date>::min() || d > std::numeric_limits<Date>::max() || !isDate(Date(d)))
    return std::nullopt;
  return Date(d);
}

std::string deformatPlain(std::string_view s) {
  std::string out;
  for (char c : s)
    if ((c >= '0' && c <= '9') || c == '.' || (c == '-' && out.empty())) out += c;
  return out;
}

}  // namespace

// The comparisons of two operands that need no value made: an integer name against an integer
// constant, a text name against a text constant, and UPPER(text) = 'LITERAL' (or LOWER, or <>).
// The names read here are those that give an integer or a text in place (variables, or the typed
// getters); their bindings are pointed at once, so that a row costs no lookup.
void Expression::Program::chooseFastComparisons() {
  for (Node& n : nodes) {
    if (n.op != Op::Cmp || n.kids.size() != 2) continue;
    const Node& left = nodes[static_cast<std::size_t>(n.kids[0])];
    const Node& right = nodes[static_cast<std::size_t>(n.kids[1])];
    if (right.op != Op::Const) continue;
    if (left.op == Op::Var && left.binding.seesInteger() && right.constant.kind() == Value::Kind::Integer) {
      n.fast = Fast::IntVarConst;
      n.number = right.constant.toInteger();
      n.name = &left.binding;
    } else if (left.op == Op::Var && left.binding.seesText() && right.constant.isText()) {
      n.fast = Fast::TextVarConst;
      n.name = &left.binding;
    } else if ((n.ops[0] == Eq || n.ops[0] == Ne) && left.op == Op::Call && (left.fn == fUpper || left.fn == fLower) &&
               left.kids.size() == 1 && right.constant.isText()) {
      n.fast = Fast::CaseBlind;
      n.toUpper = left.fn == fUpper;
      const Node& arg = nodes[static_cast<std::size_t>(left.kids[0])];
      if (arg.op == Op::Var && arg.binding.seesText()) n.name = &arg.binding;
      std::string_view t = right.constant.text();
      while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
      n.plainConstant = std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      n.trimmedConstant = t;
    }
  }
  auto quick = [](const Node& n) { return n.fast != Fast::None && n.name; };
  const Node& top = nodes[static_cast<std::size_t>(root)];
  if (quick(top)) {
    allOf.push_back(&top);
  } else if (top.op == Op::And &&
             std::all_of(top.kids.begin(), top.kids.end(), [&](int k) { return quick(nodes[static_cast<std::size_t>(k)]); })) {
    for (int k : top.kids) allOf.push_back(&nodes[static_cast<std::size_t>(k)]);
  }
}

namespace {

// The result of a comparison of three ways (below 0, 0, above 0) under a comparison operator.
inline bool compared(Bin op, int c) {
  switch (op) {
    case Eq: return c == 0;
    case Ne: return c != 0;
    case Lt: return c < 0;
    case Gt: return c > 0;
    case Le: return c <= 0;
    default: return c >= 0;
  }
}

}  // namespace

// UPPER(text) = 'LITERAL' (or LOWER, or <>), the usual filter on a name, answered without making
// the mapped copy of the text. A plain ASCII constant is compared byte by byte here; a text with
// other characters goes the whole way.
bool Expression::Program::caseBlindSame(const Node& n, std::string_view s) const {
  const bool toUpper = n.toUpper;
  bool same = true;
  if (n.plainConstant) {
    const std::string& t = n.trimmedConstant;
    if (s.size() < t.size()) {
      same = false;  // the constant's last character is no blank: the text ends too early
    } else {
      for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = s[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
          same = toUpper ? sameTextUpper(s, t) : sameTextLower(s, t);
          return n.ops[0] == Eq ? same : !same;
        }
        const char m = toUpper ? (c >= 'a' && c <= 'z' ? char(c - 32) : c) : (c >= 'A' && c <= 'Z' ? char(c + 32) : c);
        if (m != t[i]) {
          same = false;
          break;
        }
      }
      if (same)
        for (std::size_t i = t.size(); i < s.size(); ++i)
          if (s[i] != ' ') {
            same = false;  // (no character but a blank maps to a blank)
            break;
          }
    }
  } else {
    const std::string& t = nodes[static_cast<std::size_t>(n.kids[1])].constant.text();
    same = toUpper ? sameTextUpper(s, t) : sameTextLower(s, t);
  }
  return n.ops[0] == Eq ? same : !same;
}

// The same for an operand that is no name seen in place; nullopt when its value is no text.
std::optional<bool> Expression::Program::caseBlindEquality(const Node& n) const {
  const Node& call = nodes[static_cast<std::size_t>(n.kids[0])];
  const Value held = eval(call.kids[0]);
  if (!held.isText()) return std::nullopt;
  return caseBlindSame(n, held.text());
}

// A short comparison whose name is read in place.
inline bool Expression::Program::quickTruth(const Node& n) const {
  switch (n.fast) {
    case Fast::IntVarConst: {
      const long long x = n.name->integer(), y = n.number;
      return compared(n.ops[0], x < y ? -1 : x > y ? 1 : 0);
    }
    case Fast::TextVarConst: {
      const std::strong_ordering o = compareText(n.name->text(), nodes[static_cast<std::size_t>(n.kids[1])].constant.text());
      return compared(n.ops[0], o < 0 ? -1 : o > 0 ? 1 : 0);
    }
    default: return caseBlindSame(n, n.name->text());
  }
}

// The truth of a node; conditions and their operators answer without making a value.
// The short ways and AND first, in a small function; everything else in truthOf.
bool Expression::Program::truth(int index) const {
  const Node& n = nodes[static_cast<std::size_t>(index)];
  if (n.name) return quickTruth(n);
  if (n.op == Op::And) {
    for (int k : n.kids)
      if (!truth(k)) return false;
    return true;
  }
  return truthOf(n, index);
}

bool Expression::Program::truthOf(const Node& n, int index) const {
  switch (n.op) {
    case Op::Not: return !truth(n.kids[0]);
    case Op::Cmp: {
      if (n.fast == Fast::CaseBlind)
        if (auto same = caseBlindEquality(n)) return *same;
      Value acc = eval(n.kids[0]);
      bool c = false;
      for (std::size_t i = 1; i < n.kids.size(); ++i) {
        if (i > 1) acc = boolean(c);
        const Node& k = nodes[static_cast<std::size_t>(n.kids[i])];
        // a constant operand is compared where it is, not copied
        c = k.op == Op::Const ? comparison(n.ops[i - 1], acc, k.constant)
                              : comparison(n.ops[i - 1], acc, eval(n.kids[i]));
      }
      return c;
    }
    case Op::And:
      for (int k : n.kids)
        if (!truth(k)) return false;
      return true;
    case Op::OrXor: {
      bool acc = truth(n.kids[0]);
      for (std::size_t i = 1; i < n.kids.size(); ++i) {
        if (n.ops[i - 1] == Or) {
          if (!acc) acc = truth(n.kids[i]);
        } else {
          acc = acc != truth(n.kids[i]);
        }
      }
      return acc;
    }
    default: return eval(index).truth();
  }
}

Value Expression::Program::eval(int index) const {
  const Node& n = nodes[static_cast<std::size_t>(index)];
  switch (n.op) {
    case Op::Const: return n.constant;
    case Op::Var: return n.binding.read();
    case Op::Neg: return arith(Sub, Value(0LL), eval(n.kids[0]), n.pos);
    case Op::Not: return boolean(!truth(n.kids[0]));
    case Op::Chain: {
      Value acc = eval(n.kids[0]);
      for (std::size_t i = 1; i < n.kids.size(); ++i) {
        const Bin op = n.ops[i - 1];
        if (op == Cat) {
          std::string s = acc.toText();
          s += eval(n.kids[i]).toText();
          acc = Value(checkedText(std::move(s), n.opPos[i - 1]));
        } else {
          acc = arith(op, acc, eval(n.kids[i]), n.opPos[i - 1]);
        }
      }
      return acc;
    }
    case Op::Cmp:
    case Op::And:
    case Op::OrXor:
      return boolean(truth(index));
    case Op::Call: return call(n);
  }
  return {};
}

Value Expression::Program::call(const Node& n) const {
  auto arg = [&](std::size_t i) { return eval(n.kids[i]); };
  auto text = [&](std::size_t i) {  // a text argument is taken over, not copied
    Value v = arg(i);
    return v.isText() ? std::move(v.text()) : v.toText();
  };
  const std::size_t argc = n.kids.size();
  switch (n.fn) {
    case fUpper:
    case fLower: {
      std::string s = text(0);
      n.fn == fUpper ? upperInPlace(s) : lowerInPlace(s);
      return Value(std::move(s));
    }
    case fClip: return Value(clip(text(0)));
    case fSub: {
      std::string s = text(0);
      long long start = arg(1).toInteger();
      long long length = argc > 2 ? arg(2).toInteger() : static_cast<long long>(s.size());
      start = std::clamp<long long>(start, -static_cast<long long>(kMaxText), kMaxText);
      length = std::clamp<long long>(length, 0, kMaxText);
      return Value(sub(s, static_cast<long>(start), static_cast<long>(length)));
    }
    case fInstring: {
      std::string needle = text(0), hay = text(1);
      long long step = argc > 2 ? arg(2).toInteger() : 1, start = argc > 3 ? arg(3).toInteger() : 1;
      step = std::clamp<long long>(step, -static_cast<long long>(kMaxText), kMaxText);
      start = std::clamp<long long>(start, -1, kMaxText + 1);
      if (step == 0) return Value(0LL);
      return Value(instring(needle, hay, static_cast<long>(step), static_cast<long>(start)));
    }
    case fLen: return Value(len(text(0)));
    case fLeft: case fRight: case fCenter: {
      std::string s = text(0);
      long w = argc > 1 ? widthArg(arg(1), n.pos) : -1;
      if (argc > 1 && w < 0) w = 0;
      return Value(n.fn == fLeft ? left(s, w) : n.fn == fRight ? right(s, w) : center(s, w));
    }
    case fAll: {
      std::string s = text(0);
      return Value(repeatText(s, argc > 1 ? widthArg(arg(1), n.pos) : 255));
    }
    case fNumeric: {
      Value v = arg(0);
      return boolean(v.isNumber() || numeric(v.text()));
    }
    case fVal: return Value(val(text(0)));
    case fChr: {
      long long c = arg(0).toInteger();
      return Value(c < 0 || c > 0x10FFFF ? std::string() : chr(static_cast<long>(c)));
    }
    case fInt: {
      Value v = arg(0).toNumber();
      if (v.kind() == Value::Kind::Integer) return v;
      if (v.kind() == Value::Kind::Real) return checkedReal(std::trunc(v.toReal()), n.pos);
      return fromDecimal(v.toDecimal().truncated(0));
    }
    case fRound: {
      Value v = arg(0).toNumber(), step = arg(1).toNumber();
      try {
        Decimal s = step.toDecimal().abs();
        if (s.isZero()) return v;
        return fromDecimal(round(v.toDecimal(), s));
      } catch (const DecimalOverflow&) {
        double st = std::fabs(step.toReal());
        return st == 0 ? v : checkedReal(std::round(v.toReal() / st) * st, n.pos);
      }
    }
    case fAbs: {
      Value v = arg(0).toNumber();
      if (v.kind() == Value::Kind::Real) return Value(std::fabs(v.toReal()));
      if (v.kind() == Value::Kind::Integer && v.toInteger() != std::numeric_limits<long long>::min())
        return Value(std::llabs(v.toInteger()));
      return fromDecimal(v.toDecimal().abs());
    }
    case fSqrt: {
      double d = arg(0).toReal();
      return d < 0 ? Value(0LL) : checkedReal(std::sqrt(d), n.pos);
    }
    case fToday: return Value(static_cast<long long>(today()));
    case fClock: return Value(static_cast<long long>(clock()));
    case fDate: {
      long long m = arg(0).toInteger(), d = arg(1).toInteger(), y = arg(2).toInteger();
      if (std::llabs(m) > 1000000 || std::llabs(d) > 10000000 || std::llabs(y) > 100000) return Value(0LL);
      try {
        return Value(static_cast<long long>(date(static_cast<long>(m), static_cast<long>(d), static_cast<long>(y))));
      } catch (const std::exception&) {
        return Value(0LL);
      }
    }
    case fDay: case fMonth: case fYear: {
      std::optional<Date> d = dateArg(arg(0));
      if (!d) return Value(0LL);
      return Value(n.fn == fDay ? day(*d) : n.fn == fMonth ? month(*d) : year(*d));
    }
    case fFormat: {
      Value v = arg(0);
      std::string pic = text(1);
      try {
        const Picture& p = picture(pic);
        if (v.isText() && p.kind() != 's' && p.kind() != 'p' && p.kind() != 'k') v = v.toNumber();
        switch (v.kind()) {
          case Value::Kind::Text: return Value(p.format(std::string_view(v.text())));
          case Value::Kind::Integer: return Value(p.format(v.toInteger()));
          case Value::Kind::Decimal: return Value(p.format(v.toDecimal()));
          case Value::Kind::Real: return Value(p.format(v.toReal()));
        }
      } catch (const std::invalid_argument&) {
        failAt(n.pos, "bad picture '" + pic.substr(0, 40) + "'");
      } catch (const std::exception& e) {
        failAt(n.pos, std::string("cannot format the value: ") + e.what());
      }
      return {};
    }
    case fDeformat: {
      std::string s = text(0);
      if (argc < 2) return Value(deformatPlain(s));
      std::string pic = text(1);
      try {
        return Value(picture(pic).deformat(s));
      } catch (const std::invalid_argument&) {
        failAt(n.pos, "bad picture '" + pic.substr(0, 40) + "'");
      }
    }
    case fChoose: {
      const std::size_t values = argc - 1;
      if (values == 2) return arg(arg(0).truth() ? 1 : 2);
      long long i = arg(0).toInteger();
      return arg(i >= 1 && static_cast<unsigned long long>(i) <= values ? static_cast<std::size_t>(i) : values);
    }
    case fInlist: {
      Value v = arg(0);
      for (std::size_t i = 1; i < argc; ++i)
        if (compare(v, arg(i)) == 0) return Value(static_cast<long long>(i));
      return Value(0LL);
    }
    case fInrange: {
      Value v = arg(0);
      return boolean(compare(v, arg(1)) >= 0 && compare(v, arg(2)) <= 0);
    }
  }
  return {};
}

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Value Expression::evaluate() const {
  if (!program_ || program_->root < 0) throw ExpressionError(0, "no expression");
  return program_->eval(program_->root);
}

bool Expression::test() const {
  if (!program_ || program_->root < 0) throw ExpressionError(0, "no expression");
  const Program& p = *program_;
  if (!p.allOf.empty()) {
    for (const Node* n : p.allOf)
      if (!p.quickTruth(*n)) return false;
    return true;
  }
  return p.truth(p.root);
}

const std::string& Expression::text() const {
  static const std::string none;
  return program_ ? program_->text : none;
}

std::string evaluate(std::string_view text, const Bindings& bindings, int* errorCode, std::string* errorText) {
  ErrorStatus& status = errorStatus();
  try {
    std::string result = Expression::parse(text, bindings).evaluate().toText();
    status.errorCode = 0;
    status.error.clear();
    if (errorCode) *errorCode = 0;
    if (errorText) errorText->clear();
    return result;
  } catch (const ExpressionError& e) {
    status.errorCode = e.code;
    status.error = e.what();
    if (errorCode) *errorCode = e.code;
    if (errorText) *errorText = e.what();
    return {};
  }
}

}  // namespace rt
