// The parsed form of an expression, shared by its parser (expression_parse.cpp) and its evaluator
// (evaluate.cpp); nothing else includes it.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/evaluate.h"

namespace rt {

namespace expr {

// A flat array of nodes; operands are indices. Operators of one precedence level form one chain
// node, so long lists of "... or ..." stay shallow.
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

inline constexpr FunctionInfo kFunctions[] = {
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

[[noreturn]] inline void failAt(std::size_t pos, std::string why, int code = kExpressionSyntaxError) {
  throw ExpressionError(pos, std::move(why), code);
}

// An integer result when a decimal has no places and fits.
inline Value fromDecimal(const Decimal& d) {
  Decimal n = d.normalized();
  if (n.scale() == 0 && n.mantissa() <= std::numeric_limits<long long>::max() &&
      n.mantissa() >= std::numeric_limits<long long>::min())
    return Value(static_cast<long long>(n.mantissa()));
  return Value(n);
}

}  // namespace expr

struct Expression::Program {
  std::string text;
  std::vector<expr::Node> nodes;
  int root = -1;

  Value eval(int index) const;
  Value call(const expr::Node& n) const;
  std::optional<bool> caseBlindEquality(const expr::Node& n) const;
  bool caseBlindSame(const expr::Node& n, std::string_view text) const;
  bool truth(int index) const;
  bool truthOf(const expr::Node& n, int index) const;
  bool quickTruth(const expr::Node& n) const;
  void chooseFastComparisons();
  // When the whole expression is one short comparison or an AND of them: those comparisons, which
  // test() then answers in a row without walking the tree.
  std::vector<const expr::Node*> allOf;
};

}  // namespace rt
