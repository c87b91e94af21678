#include "rt/evaluate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "rt/datetime.h"
#include "rt/errors.h"
#include "rt/picture.h"

namespace rt {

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

// ---------------------------------------------------------------------------------------------
// The parsed form: a flat array of nodes; operands are indices. Operators of one precedence level
// form one chain node, so long lists of "... or ..." stay shallow.

namespace {

enum class Op : uint8_t { Const, Var, Neg, Not, Chain, Cmp, And, OrXor, Call };

// Chain and comparison operators, one per operand after the first.
enum Bin : uint8_t { Add, Sub, Mul, Div, Mod, Pow, Cat, Eq, Ne, Lt, Gt, Le, Ge, Or, Xor };

enum Fn : uint8_t {
  fUpper, fLower, fClip, fSub, fInstring, fLen, fLeft, fRight, fCenter, fAll, fNumeric, fVal, fChr, fInt,
  fRound, fAbs, fSqrt, fToday, fClock, fDate, fDay, fMonth, fYear, fFormat, fDeformat, fChoose, fInlist,
  fInrange
};

struct FunctionInfo {
  std::string_view name;
  Fn fn;
  uint8_t minArgs, maxArgs;  // maxArgs 255 = any number
  bool pure;                 // same arguments, same result
};

constexpr FunctionInfo kFunctions[] = {
    {"UPPER", fUpper, 1, 1, true},       {"LOWER", fLower, 1, 1, true},     {"CLIP", fClip, 1, 1, true},
    {"SUB", fSub, 2, 3, true},           {"INSTRING", fInstring, 2, 4, true}, {"LEN", fLen, 1, 1, true},
    {"LEFT", fLeft, 1, 2, true},         {"RIGHT", fRight, 1, 2, true},     {"CENTER", fCenter, 1, 2, true},
    {"ALL", fAll, 1, 2, true},           {"NUMERIC", fNumeric, 1, 1, true}, {"VAL", fVal, 1, 1, true},
    {"CHR", fChr, 1, 1, true},           {"INT", fInt, 1, 1, true},         {"ROUND", fRound, 2, 2, true},
    {"ABS", fAbs, 1, 1, true},           {"SQRT", fSqrt, 1, 1, true},       {"TODAY", fToday, 0, 0, false},
    {"CLOCK", fClock, 0, 0, false},      {"DATE", fDate, 3, 3, true},       {"DAY", fDay, 1, 1, true},
    {"MONTH", fMonth, 1, 1, true},       {"YEAR", fYear, 1, 1, true},       {"FORMAT", fFormat, 2, 2, true},
    {"DEFORMAT", fDeformat, 1, 2, true}, {"CHOOSE", fChoose, 2, 255, true}, {"INLIST", fInlist, 2, 255, true},
    {"INRANGE", fInrange, 3, 3, true},
};

// A comparison worked out the short way, chosen once the expression is parsed: an integer
// name against an integer constant, a text name against a text constant, or UPPER/LOWER(text)
// against a text constant.
enum class Fast : uint8_t { None, IntVarConst, TextVarConst, CaseBlind };

struct Node {
  Op op = Op::Const;
  Fn fn = fUpper;
  Fast fast = Fast::None;
  long long number = 0;       // IntVarConst: the constant
  std::size_t pos = 0;        // 1-based character position, for messages
  std::vector<int> kids;      // operands or arguments
  std::vector<Bin> ops;       // chain / comparison operators: ops[i] joins kids[i] and kids[i + 1]
  std::vector<std::size_t> opPos;
  Value constant;
  Binding binding;
  // The short ways: the name read (a node's binding, in place), and for CaseBlind the constant
  // without its trailing blanks when it is plain ASCII (compared byte by byte).
  const Binding* name = nullptr;
  bool plainConstant = false;
  bool toUpper = false;       // CaseBlind: UPPER (else LOWER)
  std::string trimmedConstant;
};

}  // namespace

struct Expression::Program {
  std::string text;
  std::vector<Node> nodes;
  int root = -1;

  Value eval(int index) const;
  Value call(const Node& n) const;
  std::optional<bool> caseBlindEquality(const Node& n) const;
  bool caseBlindSame(const Node& n, std::string_view text) const;
  bool truth(int index) const;
  bool truthOf(const Node& n, int index) const;
  bool quickTruth(const Node& n) const;
  void chooseFastComparisons();
  // When the whole expression is one short comparison or an AND of them: those comparisons, which
  // test() then answers in a row without walking the tree.
  std::vector<const Node*> allOf;
};

namespace {

[[noreturn]] void failAt(std::size_t pos, std::string why, int code = kExpressionSyntaxError) {
  throw ExpressionError(pos, std::move(why), code);
}

Value boolean(bool b) { return Value(b ? 1LL : 0LL); }

Value checkedReal(double d, std::size_t pos) {
  if (std::isnan(d)) return Value(0LL);
  if (!std::isfinite(d)) failAt(pos, "number out of range");
  return Value(d);
}

// An integer result when a decimal has no places and fits.
Value fromDecimal(const Decimal& d) {
  Decimal n = d.normalized();
  if (n.scale() == 0 && n.mantissa() <= std::numeric_limits<long long>::max() &&
      n.mantissa() >= std::numeric_limits<long long>::min())
    return Value(static_cast<long long>(n.mantissa()));
  return Value(n);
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

// ---------------------------------------------------------------------------------------------
// Parsing

namespace {

enum class Tok : uint8_t { End, Number, Text, Name, LParen, RParen, Comma, Op, And, Or, Xor, Not };

struct Token {
  Tok kind = Tok::End;
  std::string_view text;  // name, operator, number
  std::string value;      // a text literal's content
  std::size_t offset = 0; // byte offset into the expression
};

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == ':'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool keyword(std::string_view t, std::string_view kw) {
  if (t.size() != kw.size()) return false;
  for (std::size_t i = 0; i < t.size(); ++i)
    if ((t[i] >= 'a' && t[i] <= 'z' ? char(t[i] - 32) : t[i]) != kw[i]) return false;
  return true;
}

class Parser {
 public:
  Parser(std::string_view text, const Bindings& b, Expression::Program& p) : text_(text), bindings_(b), prog_(p) {}

  void run() {
    if (text_.size() > Expression::kMaxText) failAt(0, "expression too long");
    next();
    if (tok_.kind == Tok::End) failAt(1, "empty expression");
    prog_.root = parseOr();
    if (tok_.kind != Tok::End) failAt(position(tok_.offset), "unexpected " + describe(tok_));
  }

 private:
  // 1-based character position of a byte offset. Offsets mostly grow, so counting goes on from
  // the last answer.
  std::size_t position(std::size_t offset) {
    offset = std::min(offset, text_.size());
    if (offset < seenOffset_) seenOffset_ = seenChars_ = 0;
    for (; seenOffset_ < offset; ++seenOffset_)
      if ((static_cast<unsigned char>(text_[seenOffset_]) & 0xC0) != 0x80) ++seenChars_;
    return seenChars_ + 1;
  }

  // The next non-blank character after the current token is '(' (a call).
  bool callFollows() const {
    std::size_t i = pos_;
    while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t' || text_[i] == '\r' || text_[i] == '\n')) ++i;
    return i < text_.size() && text_[i] == '(';
  }

  static std::string describe(const Token& t) {
    switch (t.kind) {
      case Tok::End: return "end of expression";
      case Tok::Text: return "text literal";
      default: return "'" + std::string(t.text.substr(0, 40)) + "'";
    }
  }

  void next() {
    std::size_t i = pos_;
    while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t' || text_[i] == '\r' || text_[i] == '\n')) ++i;
    tok_ = Token{};
    tok_.offset = i;
    if (i >= text_.size()) {
      pos_ = i;
      return;
    }
    const char c = text_[i];
    std::size_t j = i + 1;
    if (isNameStart(c)) {
      while (j < text_.size() && isNameChar(text_[j])) ++j;
      tok_.text = text_.substr(i, j - i);
      tok_.kind = keyword(tok_.text, "AND")   ? Tok::And
                  : keyword(tok_.text, "OR")  ? Tok::Or
                  : keyword(tok_.text, "XOR") ? Tok::Xor
                  : keyword(tok_.text, "NOT") ? Tok::Not
                                              : Tok::Name;
    } else if (isDigit(c) || (c == '.' && j < text_.size() && isDigit(text_[j]))) {
      bool point = c == '.';
      while (j < text_.size() && (isDigit(text_[j]) || (text_[j] == '.' && !point))) {
        if (text_[j] == '.') point = true;
        ++j;
      }
      if (j < text_.size() && (isNameChar(text_[j]) || text_[j] == '.'))
        failAt(position(i), "malformed number");
      tok_.kind = Tok::Number;
      tok_.text = text_.substr(i, j - i);
    } else if (c == '\'') {
      tok_.kind = Tok::Text;
      for (;;) {
        std::size_t q = text_.find('\'', j);
        if (q == std::string_view::npos) failAt(position(i), "unterminated text literal");
        tok_.value.append(text_.substr(j, q - j));
        if (q + 1 < text_.size() && text_[q + 1] == '\'') {
          tok_.value += '\'';
          j = q + 2;
        } else {
          j = q + 1;
          break;
        }
      }
    } else if (c == '(' || c == ')' || c == ',') {
      tok_.kind = c == '(' ? Tok::LParen : c == ')' ? Tok::RParen : Tok::Comma;
      tok_.text = text_.substr(i, 1);
    } else {
      static constexpr std::string_view two[] = {"<>", "<=", "=<", ">=", "=>", "~=", "~<", "~>"};
      tok_.kind = Tok::Op;
      tok_.text = {};
      for (std::string_view t : two)
        if (text_.substr(i, 2) == t) tok_.text = t;
      if (tok_.text.empty()) {
        if (std::string_view("+-*/%^&=<>~").find(c) == std::string_view::npos)
          failAt(position(i), "unexpected character '" + std::string(text_.substr(i, 1)) + "'");
        tok_.text = text_.substr(i, 1);
      }
      j = i + tok_.text.size();
    }
    pos_ = j;
  }

  bool isOp(std::string_view op) const { return tok_.kind == Tok::Op && tok_.text == op; }

  struct Depth {
    explicit Depth(Parser& p) : p_(p) {
      if (++p_.depth_ > Expression::kMaxDepth) failAt(p_.position(p_.tok_.offset), "expression nested too deeply");
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };

  int add(Node n) {
    prog_.nodes.push_back(std::move(n));
    return static_cast<int>(prog_.nodes.size() - 1);
  }

  // Replaces a node whose operands are all constants (and that reads no clock) by its value.
  int fold(int index) {
    Node& n = prog_.nodes[static_cast<std::size_t>(index)];
    if (n.op == Op::Call) {
      for (const FunctionInfo& f : kFunctions)
        if (f.fn == n.fn && !f.pure) return index;
    }
    for (int k : n.kids)
      if (prog_.nodes[static_cast<std::size_t>(k)].op != Op::Const) return index;
    Value v = prog_.eval(index);
    Node c;
    c.op = Op::Const;
    c.pos = n.pos;
    c.constant = std::move(v);
    prog_.nodes[static_cast<std::size_t>(index)] = std::move(c);
    return index;
  }

  int chain(Op op, int first, std::vector<int>& kids, std::vector<Bin>& ops, std::vector<std::size_t>& opPos) {
    if (kids.empty()) return first;
    Node n;
    n.op = op;
    n.pos = opPos.front();
    n.kids.push_back(first);
    n.kids.insert(n.kids.end(), kids.begin(), kids.end());
    n.ops = std::move(ops);
    n.opPos = std::move(opPos);
    return fold(add(std::move(n)));
  }

  int parseOr() {
    int first = parseAnd();
    std::vector<int> kids;
    std::vector<Bin> ops;
    std::vector<std::size_t> pos;
    while (tok_.kind == Tok::Or || tok_.kind == Tok::Xor) {
      ops.push_back(tok_.kind == Tok::Or ? Or : Xor);
      pos.push_back(position(tok_.offset));
      next();
      kids.push_back(parseAnd());
    }
    return chain(Op::OrXor, first, kids, ops, pos);
  }

  int parseAnd() {
    int first = parseNot();
    std::vector<int> kids;
    std::vector<Bin> ops;
    std::vector<std::size_t> pos;
    while (tok_.kind == Tok::And) {
      ops.push_back(Eq);  // unused
      pos.push_back(position(tok_.offset));
      next();
      kids.push_back(parseNot());
    }
    return chain(Op::And, first, kids, ops, pos);
  }

  bool atNot() const { return tok_.kind == Tok::Not || (isOp("~")); }

  int parseNot() {
    if (atNot()) {
      Depth d(*this);
      const std::size_t at = position(tok_.offset);
      next();
      Node n;
      n.op = Op::Not;
      n.pos = at;
      n.kids.push_back(parseNot());
      return fold(add(std::move(n)));
    }
    return parseComparison();
  }

  // A comparison operator at the current token (NOT=, NOT <, ~= ...), consumed; nullopt if none.
  std::optional<Bin> comparisonOp() {
    if (tok_.kind == Tok::Not) {
      // NOT followed by = < > is a negated comparison.
      std::size_t save = pos_;
      Token saved = tok_;
      next();
      if (tok_.kind == Tok::Op && (tok_.text == "=" || tok_.text == "<" || tok_.text == ">")) {
        Bin b = tok_.text == "=" ? Ne : tok_.text == "<" ? Ge : Le;
        next();
        return b;
      }
      pos_ = save;
      tok_ = saved;
      return std::nullopt;
    }
    if (tok_.kind != Tok::Op) return std::nullopt;
    const std::string_view t = tok_.text;
    std::optional<Bin> b;
    if (t == "=") b = Eq;
    else if (t == "<>" || t == "~=") b = Ne;
    else if (t == "<") b = Lt;
    else if (t == ">") b = Gt;
    else if (t == "<=" || t == "=<" || t == "~>") b = Le;
    else if (t == ">=" || t == "=>" || t == "~<") b = Ge;
    if (b) next();
    return b;
  }

  int parseComparison() {
    int first = parseConcat();
    std::vector<int> kids;
    std::vector<Bin> ops;
    std::vector<std::size_t> pos;
    for (;;) {
      const std::size_t at = position(tok_.offset);
      std::optional<Bin> b = comparisonOp();
      if (!b) break;
      ops.push_back(*b);
      pos.push_back(at);
      kids.push_back(parseConcat());
    }
    return chain(Op::Cmp, first, kids, ops, pos);
  }

  template <class Next>
  int parseLevel(std::initializer_list<std::pair<std::string_view, Bin>> table, Next nextLevel) {
    int first = nextLevel();
    std::vector<int> kids;
    std::vector<Bin> ops;
    std::vector<std::size_t> pos;
    for (;;) {
      std::optional<Bin> b;
      if (tok_.kind == Tok::Op)
        for (const auto& [text, bin] : table)
          if (tok_.text == text) b = bin;
      if (!b) break;
      ops.push_back(*b);
      pos.push_back(position(tok_.offset));
      next();
      kids.push_back(nextLevel());
    }
    return chain(Op::Chain, first, kids, ops, pos);
  }

  int parseConcat() {
    return parseLevel({{"&", Cat}}, [this] { return parseAdditive(); });
  }
  int parseAdditive() {
    return parseLevel({{"+", Add}, {"-", Sub}}, [this] { return parseMultiplicative(); });
  }
  int parseMultiplicative() {
    return parseLevel({{"*", Mul}, {"/", Div}, {"%", Mod}}, [this] { return parsePower(); });
  }
  int parsePower() {
    return parseLevel({{"^", Pow}}, [this] { return parseUnary(); });
  }

  int parseUnary() {
    Depth d(*this);
    if (isOp("-") || isOp("+")) {
      const bool minus = isOp("-");
      const std::size_t at = position(tok_.offset);
      next();
      int operand = parseUnary();
      if (!minus) return operand;
      Node n;
      n.op = Op::Neg;
      n.pos = at;
      n.kids.push_back(operand);
      return fold(add(std::move(n)));
    }
    if (atNot()) {  // NOT inside an operand: a = NOT b
      const std::size_t at = position(tok_.offset);
      next();
      Node n;
      n.op = Op::Not;
      n.pos = at;
      n.kids.push_back(parseUnary());
      return fold(add(std::move(n)));
    }
    return parsePrimary();
  }

  int parsePrimary() {
    const std::size_t at = position(tok_.offset);
    switch (tok_.kind) {
      case Tok::Number: {
        std::optional<Decimal> d = Decimal::parse(tok_.text);
        if (!d) failAt(at, "number too large");
        next();
        Node n;
        n.pos = at;
        n.constant = fromDecimal(*d);
        return add(std::move(n));
      }
      case Tok::Text: {
        if (tok_.value.size() > Expression::kMaxText) failAt(at, "text literal too long");
        Node n;
        n.pos = at;
        n.constant = Value(std::move(tok_.value));
        next();
        return add(std::move(n));
      }
      case Tok::LParen: {
        next();
        int inner = parseOr();
        if (tok_.kind != Tok::RParen)
          failAt(position(tok_.offset), "missing ')' for the '(' at position " + std::to_string(at));
        next();
        return inner;
      }
      case Tok::Name: {
        const std::string_view name = tok_.text;
        if (callFollows()) {
          next();
          return parseCall(name, at);
        }
        const Binding* b = bindings_.find(name);
        if (!b) failAt(at, "unknown name '" + std::string(name.substr(0, 80)) + "'", kExpressionUnknownName);
        next();
        Node n;
        n.op = Op::Var;
        n.pos = at;
        n.binding = *b;
        return add(std::move(n));
      }
      case Tok::RParen: failAt(at, "unexpected ')'");
      case Tok::End: failAt(at, "expression ends too early");
      default: failAt(at, "unexpected " + describe(tok_));
    }
  }

  int parseCall(std::string_view name, std::size_t at) {
    const FunctionInfo* info = nullptr;
    for (const FunctionInfo& f : kFunctions)
      if (keyword(name, f.name)) info = &f;
    if (!info) failAt(at, "unknown function '" + std::string(name.substr(0, 80)) + "'", kExpressionUnknownName);
    Depth d(*this);
    next();  // '('
    Node n;
    n.op = Op::Call;
    n.fn = info->fn;
    n.pos = at;
    if (tok_.kind != Tok::RParen) {
      for (;;) {
        n.kids.push_back(parseOr());
        if (tok_.kind == Tok::Comma) {
          next();
          continue;
        }
        break;
      }
    }
    if (tok_.kind != Tok::RParen)
      failAt(position(tok_.offset), "missing ')' after the arguments of " + std::string(info->name));
    next();
    if (n.kids.size() < info->minArgs || (info->maxArgs != 255 && n.kids.size() > info->maxArgs))
      failAt(at, std::string(info->name) + " takes " +
                     (info->minArgs == info->maxArgs ? std::to_string(info->minArgs)
                      : info->maxArgs == 255         ? "at least " + std::to_string(info->minArgs)
                                             : std::to_string(info->minArgs) + " to " + std::to_string(info->maxArgs)) +
                     " argument(s), not " + std::to_string(n.kids.size()));
    return fold(add(std::move(n)));
  }

  std::string_view text_;
  const Bindings& bindings_;
  Expression::Program& prog_;
  Token tok_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  std::size_t seenOffset_ = 0, seenChars_ = 0;
};

}  // namespace

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Expression Expression::parse(std::string_view text, const Bindings& bindings) {
  Expression e;
  e.program_ = std::make_unique<Program>();
  e.program_->text = std::string(text.substr(0, kMaxText + 1));
  Parser(e.program_->text, bindings, *e.program_).run();
  e.program_->chooseFastComparisons();
  return e;
}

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
