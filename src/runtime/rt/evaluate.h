// The expression evaluator: filter and layout expressions over bound names.
//
// The language: numbers (12, 12.50, .5), texts in single quotes ('O''Neil'), bound names (any
// case; letters, digits, '_' and ':' as in APV:VendorName), parentheses, the operators
//   ^                         power
//   - + (unary)
//   * / %                     (division by zero gives 0)
//   + -
//   &                         text concatenation
//   = <> ~= NOT= < > <= =< >= => ~< ~> NOT< NOT>   comparisons (result 1 or 0)
//   NOT ~                     logical not
//   AND
//   OR XOR
// from the tightest to the loosest, keywords in any case, and the functions UPPER LOWER CLIP SUB
// INSTRING LEN LEFT RIGHT CENTER ALL NUMERIC VAL CHR INT ROUND ABS SQRT TODAY CLOCK DATE DAY MONTH
// YEAR FORMAT DEFORMAT CHOOSE INLIST INRANGE. Nothing else can be named: an expression reads
// bound values and computes; it never writes, runs or opens anything.
//
// An expression is parsed once (names are resolved then) and evaluated many times.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "rt/decimal.h"
#include "rt/text.h"
#include "rt/value.h"

namespace rt {

// Error codes of the evaluator (also left by evaluate() below).
inline constexpr int kExpressionSyntaxError = 800;  // a bad expression, or a value that cannot be made
inline constexpr int kExpressionUnknownName = 801;  // a name or function that is not known

// A bad expression: where (1-based character position in the text, 0 when not tied to one) and why.
struct ExpressionError : std::runtime_error {
  ExpressionError(std::size_t position, std::string reason, int code = kExpressionSyntaxError);
  std::size_t position;
  std::string reason;
  int code;
};

// How a bound name is read: a getter making a value, a getter of a text seen in place or of an
// integer, or a variable read through a typed reader.
struct Binding {
  using Reader = Value (*)(const void*);
  using Viewer = std::string_view (*)(const void*);
  using IntReader = long long (*)(const void*);
  std::function<Value()> getter;
  std::function<std::string_view()> textGetter;  // a text seen where it is kept, without a copy
  std::function<long long()> integerGetter;      // an integer as it is, without making a value
  const void* variable = nullptr;
  Reader reader = nullptr;
  Viewer viewer = nullptr;        // a text variable seen in place, without a copy
  IntReader intReader = nullptr;  // an integer variable read as it is, without making a value
  Value read() const {
    if (reader) return reader(variable);
    if (textGetter) return Value(textGetter());
    if (integerGetter) return Value(integerGetter());
    return getter();
  }
  // Whether the name reads as a text in place, or as an integer, without making a value; and so.
  bool seesText() const { return viewer || textGetter; }
  std::string_view text() const { return viewer ? viewer(variable) : textGetter(); }
  bool seesInteger() const { return intReader || integerGetter; }
  long long integer() const { return intReader ? intReader(variable) : integerGetter(); }
};

namespace bind_detail {
template <class T>
Value read(const void* p) {
  return Value(*static_cast<const T*>(p));
}
template <class T>
std::string_view view(const void* p) {
  return std::string_view(*static_cast<const T*>(p));
}
template <class T>
long long readInt(const void* p) {
  return static_cast<long long>(*static_cast<const T*>(p));
}
}  // namespace bind_detail

// The names an expression may use. Names are matched without regard to case. Scopes let a
// procedure add names for a while and drop them again.
class Bindings {
 public:
  Bindings();

  // Binds a name to a getter called at each evaluation.
  void bind(std::string_view name, std::function<Value()> getter);
  // Binds a name to a getter of a text that stays where it is until the next evaluation (a field of
  // a record buffer): conditions read it in place, without a copy.
  void bindText(std::string_view name, std::function<std::string_view()> getter);
  // Binds a name to a getter of an integer, read without making a value.
  void bindInteger(std::string_view name, std::function<long long()> getter);
  // Binds a name to a variable read at each evaluation: integers, reals, bool, std::string,
  // rt::String<N>, rt::Decimal, rt::Dec<D,P>. The variable must outlive the expressions using it.
  template <class T>
  void bind(std::string_view name, const T& variable)
    requires std::is_constructible_v<Value, const T&> && (!std::is_invocable_v<const T&>)
  {
    Binding b;
    b.variable = &variable;
    b.reader = &bind_detail::read<T>;
    if constexpr (std::is_class_v<T> && std::is_convertible_v<const T&, std::string_view>)
      b.viewer = &bind_detail::view<T>;
    if constexpr (std::is_integral_v<T> && (std::is_signed_v<T> || sizeof(T) < sizeof(long long)))
      b.intReader = &bind_detail::readInt<T>;
    add(name, std::move(b));
  }
  template <class T>
  void bind(std::string_view, const T&&)
    requires(!std::is_invocable_v<const T&>)
  = delete;  // a temporary would be gone before the expression reads it
  void unbind(std::string_view name);  // from the innermost scope that has it
  void clear();                        // every name of every scope

  void pushScope();  // a new, empty scope of names
  void popScope();   // drops the innermost scope's names (the outermost scope stays)

  // The binding of a name (innermost scope first), or null.
  const Binding* find(std::string_view name) const;

 private:
  void add(std::string_view name, Binding b);
  std::vector<std::unordered_map<std::string, Binding>> scopes_;
};

class Expression {
 public:
  static constexpr std::size_t kMaxDepth = 256;         // nesting of parentheses, calls and unary operators
  static constexpr std::size_t kMaxText = 1u << 20;     // characters of an expression, a literal or a text result

  // Parses `text`; names are looked up in `bindings` now (later changes to the bindings are not
  // seen; the bound variables are read at each evaluation). Throws ExpressionError.
  static Expression parse(std::string_view text, const Bindings& bindings);

  Expression();
  ~Expression();
  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;
  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;

  Value evaluate() const;  // throws ExpressionError for a result that cannot be made (too long ...)
  bool test() const;  // the truth of evaluate(), worked out without making the values of conditions
  const std::string& text() const;

  struct Program;

 private:
  std::unique_ptr<Program> program_;
};

// The runtime's EVALUATE: the value of the expression as text ("1"/"0" for a condition), or "" on
// failure. Sets the thread's error status (rt/errors.h): code 0 on success, else one of the codes
// above with the reason and position as its text; `errorCode`/`errorText` receive the same.
std::string evaluate(std::string_view text, const Bindings& bindings, int* errorCode = nullptr,
                     std::string* errorText = nullptr);

}  // namespace rt
