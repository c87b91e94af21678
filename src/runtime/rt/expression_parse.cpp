// Parsing an expression into its flat array of nodes (expression_program.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "rt/decimal.h"
#include "rt/errors.h"
#include "rt/expression_program.h"

namespace rt {

using namespace expr;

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

Expression Expression::parse(std::string_view text, const Bindings& bindings) {
  Expression e;
  e.program_ = std::make_unique<Program>();
  e.program_->text = std::string(text.substr(0, kMaxText + 1));
  Parser(e.program_->text, bindings, *e.program_).run();
  e.program_->chooseFastComparisons();
  return e;
}

}  // namespace rt
