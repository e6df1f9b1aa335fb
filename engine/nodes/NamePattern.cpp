/*
 * Compiles a name pattern into a small byte-level instruction program, then answers whole-name
 * matches by stepping every live thread of that program through the name together. Parser turns
 * the text into a flat list of Ast nodes that refer to each other by index, and puts every byte
 * set it meets into a separate table. Compiler walks that list from the root and emits Inst
 * records whose SET operands index the same table. NamePattern's constructor chains the two and
 * appends a final MATCH, and keeps the program in Impl only when every stage stays within its
 * limits. A pattern without syntax characters skips all of this and is compared as plain text.
 */
#include "nodes/NamePattern.h"

#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kite {

// Internal to this file; named because NamePattern::Impl holds its types.
namespace name_pattern {

using ByteSet = std::bitset<256>;

// A pattern of more instructions than this is refused; a match costs at most
// this much work per character of the name.
constexpr size_t kMaxProgram = 4096;
// Deepest nesting of groups.
constexpr int kMaxDepth = 64;
// Largest count in a {n,m} quantifier.
constexpr int kMaxCount = 1000;

// SET consumes one byte that is in set x; SPLIT forks into x and y; JMP goes to x. BOL, EOL and
// the two boundary ops consume nothing and only let a thread pass. MATCH marks acceptance.
enum class Op : uint8_t { SET, SPLIT, JMP, BOL, EOL, WORD_BOUNDARY, NOT_WORD_BOUNDARY, MATCH };

struct Inst {
  // Implicit on purpose, so the compiler can write {Op::SET, v} or {Op::JMP} and leave the unused
  // operands at 0.
  Inst(Op o, int a = 0, int b = 0) : op(o), x(a), y(b) {}  // NOLINT: built from braces
  Op op;
  int x;  // SET: the set; SPLIT, JMP: a target
  int y;  // SPLIT: the other target
};

// The parsed expression, nodes in a flat list.
struct Ast {
  // kids hold indices into the same vector, so they stay valid while the parser keeps appending
  // nodes.
  enum Kind { SET, ASSERT, CAT, ALT, REPEAT };
  explicit Ast(Kind k) : kind(k) {}
  Kind kind;
  int value = 0;  // SET: the set; ASSERT: the Op
  int min = 0;
  int max = 0;  // REPEAT: -1 for no upper bound
  std::vector<int> kids;
};

// ASCII only: a byte of 128 or more is never a word byte, so \b treats it like punctuation.
bool isWordByte(int c) { return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Builds the set by testing each of the 256 byte values with the predicate.
ByteSet setOf(bool (*pred)(int)) {
  ByteSet s;
  for (int c = 0; c < 256; ++c)
    if (pred(c)) s.set(static_cast<size_t>(c));
  return s;
}

bool isDigitByte(int c) { return c >= '0' && c <= '9'; }
// The range '\t' to '\r' takes in tab, newline, vertical tab, form feed and carriage return.
bool isSpaceByte(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The POSIX class [:name:] inside brackets.
bool posixClass(const std::string& name, ByteSet* out) {
  struct Row {
    const char* name;
    bool (*pred)(int);
  };
  // Besides the POSIX names, "d", "s" and "w" are accepted as aliases. punct adds '_' back
  // explicitly because isWordByte counts it as a word byte.
  static const Row rows[] = {
      {"alnum", [](int c) { return isDigitByte(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }},
      {"alpha", [](int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }},
      {"digit", isDigitByte},
      {"d", isDigitByte},
      {"lower", [](int c) { return c >= 'a' && c <= 'z'; }},
      {"upper", [](int c) { return c >= 'A' && c <= 'Z'; }},
      {"space", isSpaceByte},
      {"s", isSpaceByte},
      {"blank", [](int c) { return c == ' ' || c == '\t'; }},
      {"cntrl", [](int c) { return c < 32 || c == 127; }},
      {"graph", [](int c) { return c > 32 && c < 127; }},
      {"print", [](int c) { return c >= 32 && c < 127; }},
      {"punct", [](int c) { return c > 32 && c < 127 && (c == '_' || !isWordByte(c)); }},
      {"xdigit", [](int c) { return isDigitByte(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }},
      {"w", isWordByte},
  };
  // A linear search. An unknown name returns false, which classAtom turns into a parse failure.
  for (const Row& r : rows) {
    if (name == r.name) {
      *out = setOf(r.pred);
      return true;
    }
  }
  return false;
}

// Recursive descent over the ECMAScript grammar without back-references and
// look-aheads; its depth is bounded by kMaxDepth.
class Parser {
 public:
  explicit Parser(const std::string& text) : _s(text) {}

  // Succeeds only if the whole text is consumed. For "a)", parseConcat stops at ')', parseAlt
  // returns, and _pos is 1 against a size of 2, so the result is false.
  bool parse(std::vector<Ast>* ast, std::vector<ByteSet>* sets, int* root) {
    _ast = ast;
    _sets = sets;
    *root = parseAlt();
    return _ok && _pos == _s.size();
  }

 private:
  bool more() const { return _pos < _s.size(); }
  char peek() const { return _s[_pos]; }
  // Marks the parse failed for good. Every loop checks _ok, so the recursion unwinds with -1 as
  // the result.
  int fail() {
    _ok = false;
    return -1;
  }

  // Nodes are identified by their index, which stays stable while the vector grows.
  int add(Ast node) {
    _ast->push_back(std::move(node));
    return static_cast<int>(_ast->size()) - 1;
  }
  int addSet(const ByteSet& set) {
    _sets->push_back(set);
    Ast node{Ast::SET};
    node.value = static_cast<int>(_sets->size()) - 1;
    return add(node);
  }
  int addByte(unsigned char c) {
    ByteSet s;
    s.set(c);
    return addSet(s);
  }

  // A single branch is returned as its own node, so no ALT is made for it.
  int parseAlt() {
    Ast alt{Ast::ALT};
    alt.kids.push_back(parseConcat());
    while (_ok && more() && peek() == '|') {
      ++_pos;
      alt.kids.push_back(parseConcat());
    }
    if (!_ok) return -1;
    return alt.kids.size() == 1 ? alt.kids[0] : add(std::move(alt));
  }

  int parseConcat() {
    Ast cat{Ast::CAT};
    while (_ok && more() && peek() != '|' && peek() != ')') cat.kids.push_back(parseQuantified());
    // An empty sequence, as after a trailing '|' or inside "()", gives a CAT with no kids; it
    // compiles to nothing and so matches the empty string.
    return _ok ? add(std::move(cat)) : -1;
  }

  // A count of a {n,m} quantifier; false when there is none.
  bool readCount(int* out) {
    // Returns false when no digit follows or when the running value passes kMaxCount. The check
    // runs after each digit, so "{1001}" fails at 1001 and long cannot overflow.
    if (!more() || !isDigitByte(static_cast<unsigned char>(peek()))) return false;
    long v = 0;
    while (more() && isDigitByte(static_cast<unsigned char>(peek()))) {
      v = v * 10 + (peek() - '0');
      if (v > kMaxCount) return false;
      ++_pos;
    }
    *out = static_cast<int>(v);
    return true;
  }

  int parseQuantified() {
    // Taken before parseAtom consumes the character. Together with the ASSERT kind checked later,
    // this lets any quantifier on ^, $, \b or \B be refused.
    const bool assertion = more() && (peek() == '^' || peek() == '$');
    int atom = parseAtom();
    if (!_ok || !more()) return atom;
    int min = 0;
    int max = 0;
    const char c = peek();
    if (c == '*') {
      min = 0, max = -1;
    } else if (c == '+') {
      min = 1, max = -1;
    } else if (c == '?') {
      min = 0, max = 1;
    } else if (c == '{') {
      ++_pos;
      // A '{' must be followed by digits, so a literal brace can never appear unescaped.
      if (!readCount(&min)) return fail();
      max = min;
      if (more() && peek() == ',') {
        ++_pos;
        max = -1;
        // "{2,}" leaves max at -1, meaning no upper bound. "{2,5}" reads 5. "{5,2}" is then
        // refused by the check below.
        if (more() && peek() != '}' && !readCount(&max)) return fail();
      }
      if (!more() || peek() != '}' || (max != -1 && max < min)) return fail();
    } else {
      return atom;
    }
    ++_pos;
    if (assertion || (*_ast)[atom].kind == Ast::ASSERT) return fail();
    if (more() && peek() == '?') ++_pos;  // lazy: the same for a whole-name match
    // Stacked quantifiers such as "a**" or "a+{2}" are refused rather than nested.
    if (more() && (peek() == '*' || peek() == '+' || peek() == '?' || peek() == '{')) return fail();
    Ast rep{Ast::REPEAT};
    rep.min = min;
    rep.max = max;
    rep.kids.push_back(atom);
    return add(std::move(rep));
  }

  int parseAtom() {
    const char c = peek();
    ++_pos;
    switch (c) {
      case '(': {
        // _depth counts only open groups. Together with kMaxDepth it bounds how deep parseAlt and
        // parseAtom can recurse.
        if (_depth >= kMaxDepth) return fail();
        if (more() && peek() == '?') {
          // Only the non-capturing group: look-aheads are not supported.
          if (_pos + 1 >= _s.size() || _s[_pos + 1] != ':') return fail();
          // Skips "?:" so the group is parsed like a plain one.
          _pos += 2;
        }
        ++_depth;
        const int inner = parseAlt();
        --_depth;
        if (!_ok || !more() || peek() != ')') return fail();
        ++_pos;
        // A group makes no node of its own and captures nothing; its inner node stands in for it.
        return inner;
      }
      case ')':
      case '*':
      case '+':
      case '?':
      case '{':
        // These characters are errors where an atom should begin, for example "*a" or "a|+".
        return fail();
      case '[': return parseClass();
      case '.': {
        ByteSet s;
        // Dot takes every byte except newline and carriage return.
        s.set();
        s.reset('\n');
        s.reset('\r');
        return addSet(s);
      }
      case '^':
      case '$': {
        Ast a{Ast::ASSERT};
        a.value = static_cast<int>(c == '^' ? Op::BOL : Op::EOL);
        return add(a);
      }
      case '\\': return parseEscape();
      // Any other byte, including ']' and '}' outside a class, matches only itself.
      default: return addByte(static_cast<unsigned char>(c));
    }
  }

  // A class escape (\d \w \s and their complements) into set; false for others.
  bool classEscape(char c, ByteSet* set) {
    switch (c) {
      case 'd': *set = setOf(isDigitByte); return true;
      case 'D': *set = ~setOf(isDigitByte); return true;
      case 'w': *set = setOf(isWordByte); return true;
      case 'W': *set = ~setOf(isWordByte); return true;
      case 's': *set = setOf(isSpaceByte); return true;
      case 'S': *set = ~setOf(isSpaceByte); return true;
      default: return false;
    }
  }

  // A character escape after the backslash; -1 when it is none.
  int charEscape(char c) {
    switch (c) {
      case 'n': return '\n';
      case 'r': return '\r';
      case 't': return '\t';
      case 'f': return '\f';
      case 'v': return '\v';
      case '0': return 0;
      case 'x':
      case 'u': {
        const size_t digits = c == 'x' ? 2 : 4;
        if (_pos + digits > _s.size()) return -1;
        const std::string hex = _s.substr(_pos, digits);
        if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return -1;
        const long v = std::strtol(hex.c_str(), nullptr, 16);
        if (v > 255) return -1;
        _pos += digits;
        return static_cast<int>(v);
      }
      case 'c': {
        if (!more()) return -1;
        const char l = peek();
        if (!((l >= 'a' && l <= 'z') || (l >= 'A' && l <= 'Z'))) return -1;
        ++_pos;
        // Control letters: 'A' (65) and 'a' (97) both give 1.
        return l % 32;
      }
      default:
        // Back-references are not supported; any other byte stands for itself.
        if (c >= '1' && c <= '9') return -1;
        // Back-references \1 to \9 return -1 above and fail the parse.
        return static_cast<unsigned char>(c);
    }
  }

  int parseEscape() {
    if (!more()) return fail();
    const char c = peek();
    ++_pos;
    if (c == 'b' || c == 'B') {
      Ast a{Ast::ASSERT};
      a.value = static_cast<int>(c == 'b' ? Op::WORD_BOUNDARY : Op::NOT_WORD_BOUNDARY);
      return add(a);
    }
    ByteSet set;
    if (classEscape(c, &set)) return addSet(set);
    const int v = charEscape(c);
    return v < 0 ? fail() : addByte(static_cast<unsigned char>(v));
  }

  // One member of a bracket class: a byte (returned) or a whole set (-2).
  int classAtom(ByteSet* set) {
    const char c = peek();
    ++_pos;
    if (c == '[' && more() && peek() == ':') {
      // In "[[:alpha:]]", _pos sits on ':', so the name is the text between that colon and the
      // next ":]".
      const size_t end = _s.find(":]", _pos + 1);
      if (end == std::string::npos || !posixClass(_s.substr(_pos + 1, end - _pos - 1), set)) return -1;
      _pos = end + 2;
      return -2;
    }
    // Collating elements "[." and equivalence classes "[=" are not supported.
    if (c == '[' && more() && (peek() == '.' || peek() == '=')) return -1;
    if (c != '\\') return static_cast<unsigned char>(c);
    if (!more()) return -1;
    const char e = peek();
    ++_pos;
    if (classEscape(e, set)) return -2;
    // Inside brackets, \b means backspace rather than a word boundary.
    if (e == 'b') return '\b';
    if (e == '-') return '-';
    return charEscape(e);
  }

  int parseClass() {
    bool negate = false;
    if (more() && peek() == '^') {
      negate = true;
      ++_pos;
    }
    ByteSet set;
    bool first = true;
    // first lets a leading ']' be a literal: "[]a]" holds ']' and 'a'.
    while (more() && (peek() != ']' || first)) {
      first = false;
      ByteSet part;
      const int lo = classAtom(&part);
      if (lo == -1) return fail();
      if (lo == -2) {
        set |= part;
        continue;
      }
      int hi = lo;
      // A '-' forms a range only when something other than ']' follows it, so "[a-]" holds 'a' and
      // '-'. A range ending in a set gives hi = -2 and fails.
      if (_pos + 1 < _s.size() && peek() == '-' && _s[_pos + 1] != ']') {
        ++_pos;
        hi = classAtom(&part);
        if (hi < 0 || hi < lo) return fail();
      }
      for (int b = lo; b <= hi; ++b) set.set(static_cast<size_t>(b));
    }
    // The class ran to the end of the text without a closing ']'.
    if (!more()) return fail();
    ++_pos;  // ']'
    // Negation applies after every part has been joined. So "[^\d]" leaves out only the digits and
    // keeps newline and every byte of 128 or more.
    return addSet(negate ? ~set : set);
  }

  const std::string& _s;
  size_t _pos = 0;
  int _depth = 0;
  bool _ok = true;
  std::vector<Ast>* _ast = nullptr;
  std::vector<ByteSet>* _sets = nullptr;
};

// Emits the instructions of an AST node; false once the program is too big.
class Compiler {
 public:
  Compiler(const std::vector<Ast>& ast, std::vector<Inst>* prog) : _ast(ast), _prog(prog) {}

  // Checked on entry as well as in push, so a deep tree stops growing once the limit has passed.
  bool emit(int node) {
    if (_prog->size() > kMaxProgram) return false;
    const Ast& a = _ast[static_cast<size_t>(node)];
    switch (a.kind) {
      case Ast::SET: return push({Op::SET, a.value});
      // The ASSERT node stored its Op as an int; here it is cast back.
      case Ast::ASSERT: return push({static_cast<Op>(a.value)});
      case Ast::CAT:
        for (int k : a.kids)
          if (!emit(k)) return false;
        return true;
      case Ast::ALT: return emitAlt(a);
      case Ast::REPEAT: return emitRepeat(a);
    }
    return false;
  }

 private:
  int pc() const { return static_cast<int>(_prog->size()); }
  bool push(Inst i) {
    _prog->push_back(i);
    return _prog->size() <= kMaxProgram;
  }

  // "a|b" becomes 0 SPLIT 1,3; 1 SET a; 2 JMP 4; 3 SET b. The SPLIT's second target and every JMP
  // target are patched once the addresses are known.
  bool emitAlt(const Ast& a) {
    std::vector<int> jumps;
    for (size_t i = 0; i < a.kids.size(); ++i) {
      const bool last = i + 1 == a.kids.size();
      const int split = pc();
      if (!last && !push({Op::SPLIT, split + 1, 0})) return false;
      if (!emit(a.kids[i])) return false;
      if (!last) {
        jumps.push_back(pc());
        if (!push({Op::JMP})) return false;
        (*_prog)[static_cast<size_t>(split)].y = pc();
      }
    }
    for (int j : jumps) (*_prog)[static_cast<size_t>(j)].x = pc();
    return true;
  }

  // The child is copied min times, then gets either one loop or (max - min) optional copies. So
  // the program grows with the counts, and kMaxProgram caps it.
  bool emitRepeat(const Ast& a) {
    const int child = a.kids[0];
    for (int i = 0; i < a.min; ++i)
      if (!emit(child)) return false;
    if (a.max == -1) {
      const int loop = pc();
      // The layout is loop: SPLIT body, exit; body; JMP loop. A child that can match nothing is
      // still safe, because run visits each pc once per position.
      if (!push({Op::SPLIT, loop + 1, 0}) || !emit(child) || !push({Op::JMP, loop})) return false;
      (*_prog)[static_cast<size_t>(loop)].y = pc();
      return true;
    }
    std::vector<int> splits;
    for (int i = a.min; i < a.max; ++i) {
      splits.push_back(pc());
      // "a{1,3}" becomes SET; SPLIT 2,5; SET; SPLIT 4,5; SET. Each optional SPLIT exits to the
      // end, so skipping one copy skips all the later ones.
      if (!push({Op::SPLIT, pc() + 1, 0}) || !emit(child)) return false;
    }
    for (int s : splits) (*_prog)[static_cast<size_t>(s)].y = pc();
    return true;
  }

  const std::vector<Ast>& _ast;
  std::vector<Inst>* _prog;
};

// Any one of these characters makes the pattern be parsed as an expression; without them it is
// compared as text.
bool hasSyntax(const std::string& pattern) { return pattern.find_first_of("\\^$.|?*+()[]{}") != std::string::npos; }

}  // namespace name_pattern


struct NamePattern::Impl {
  using Inst = name_pattern::Inst;
  using Op = name_pattern::Op;
  using ByteSet = name_pattern::ByteSet;
  std::vector<Inst> prog;
  std::vector<ByteSet> sets;

  // Runs the program over the whole name, all threads in step (no
  // backtracking): work per character is bounded by the program's size.
  bool run(const std::string& name) const {
    // The position index stored in mark tells whether a pc has already been reached at the current
    // position.
    const size_t n = prog.size();
    std::vector<int> current;
    std::vector<int> next;
    std::vector<size_t> mark(n, 0);
    std::vector<int> stack;
    current.reserve(n);
    next.reserve(n);
    const auto closure = [&](std::vector<int>& list, int start, size_t pos) {
      // Generations start at 1, so the zero-filled mark never counts as visited. Each pc therefore
      // enters a list at most once per position.
      const size_t generation = pos + 1;
      stack.push_back(start);
      while (!stack.empty()) {
        const int pc = stack.back();
        stack.pop_back();
        if (mark[static_cast<size_t>(pc)] == generation) continue;
        mark[static_cast<size_t>(pc)] = generation;
        const Inst& in = prog[static_cast<size_t>(pc)];
        // At position pos the word boundary lies between name[pos - 1] and name[pos]. The start
        // and the end of the name count as non-word sides.
        const bool before = pos > 0 && name_pattern::isWordByte(static_cast<unsigned char>(name[pos - 1]));
        const bool after = pos < name.size() && name_pattern::isWordByte(static_cast<unsigned char>(name[pos]));
        switch (in.op) {
          case Op::JMP: stack.push_back(in.x); break;
          case Op::SPLIT:
            stack.push_back(in.y);
            // y is pushed first, so x is explored first. The yes-or-no result does not depend on
            // that order.
            stack.push_back(in.x);
            break;
          case Op::BOL:
            if (pos == 0) stack.push_back(pc + 1);
            break;
          case Op::EOL:
            if (pos == name.size()) stack.push_back(pc + 1);
            break;
          case Op::WORD_BOUNDARY:
            if (before != after) stack.push_back(pc + 1);
            break;
          case Op::NOT_WORD_BOUNDARY:
            if (before == after) stack.push_back(pc + 1);
            break;
          case Op::SET:
          // Threads stop at instructions that need input or that accept; these wait in the list
          // for the next byte or for the end of the name.
          case Op::MATCH: list.push_back(pc); break;
        }
      }
    };
    closure(current, 0, 0);
    for (size_t pos = 0; pos < name.size(); ++pos) {
      // No thread is left alive, so the rest of the name cannot match.
      if (current.empty()) return false;
      const auto c = static_cast<unsigned char>(name[pos]);
      next.clear();
      for (int pc : current) {
        const Inst& in = prog[static_cast<size_t>(pc)];
        // A thread whose set holds the byte continues from the next instruction, with its closure
        // taken at the following position.
        if (in.op == Op::SET && sets[static_cast<size_t>(in.x)].test(c)) closure(next, pc + 1, pos + 1);
      }
      current.swap(next);
    }
    // Only MATCH threads that survive the last byte count, so the pattern must span the whole
    // name.
    for (int pc : current)
      if (prog[static_cast<size_t>(pc)].op == Op::MATCH) return true;
    return false;
  }
};

NamePattern::NamePattern(const std::string& pattern) {
  if (!name_pattern::hasSyntax(pattern)) {
    _literal = pattern;
    _valid = true;
    return;
  }
  // Each instruction takes at least one byte of the pattern.
  if (pattern.size() > name_pattern::kMaxProgram) return;
  // The parse fills impl->sets directly, and the program's SET operands index into that same
  // table.
  auto impl = std::make_unique<Impl>();
  std::vector<name_pattern::Ast> ast;
  int root = -1;
  name_pattern::Parser parser(pattern);
  // root is checked as well because a failed parse can also return -1.
  if (!parser.parse(&ast, &impl->sets, &root) || root < 0) return;
  name_pattern::Compiler compiler(ast, &impl->prog);
  // The size check leaves room for the MATCH below, so the final program holds at most kMaxProgram
  // instructions.
  if (!compiler.emit(root) || impl->prog.size() >= name_pattern::kMaxProgram) return;
  impl->prog.push_back({name_pattern::Op::MATCH});
  _impl = std::move(impl);
  _valid = true;
}

NamePattern::~NamePattern() = default;

bool NamePattern::matches(const std::string& name) const {
  if (!_valid) return false;
  // A plain name is compared by exact equality, at any length.
  if (!_impl) return name == _literal;
  return _impl->run(name);
}

}  // namespace kite
