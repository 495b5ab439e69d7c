/*
 * Turns the text of a table formula into a tree of nodes, without looking at any table. The text
 * is first cut into a flat token list, then a recursive-descent parser walks that list once with a
 * single read position, each precedence level calling the next tighter one: comparison, sum,
 * product, power, sign, primary. The first error at any level is passed straight up and ends the
 * parse, so no partial tree is returned. Cell names become 0-based positions here, but function
 * names and argument counts are not checked.
 */
#include "engine/cmd/table/table_formula_internal.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "doc/edit/table_edit.h"
#include "engine/cmd/table/table_formula.h"

#include <fmt/format.h>

#include <optional>
#include <utility>

namespace calvera::engine::formula_detail {

CommandError formula_error(std::string text) { return CommandError::failed(std::move(text)); }
CommandError syntax_error(std::string_view text) { return formula_error(fmt::format("syntax error: {}", text)); }

namespace {

using base::Box;

template <typename T>
using FResult = Result<T>;

// --- Tokens and syntax tree --------------------------------------------------------------------

struct Token {
    enum class Kind : std::uint8_t { Number, Name, Punct, Compare };
    Kind kind;
    // Holds a value for Number tokens only; the other kinds leave it 0 and use the text instead.
    double number = 0;
    std::string text;  // the name, punctuation character or comparison operator
};

bool is_punct(char c)
{
    return c == '(' || c == ')' || c == '*' || c == '+' || c == ',' || c == '-' || c == '/' || c == ':' || c == '^';
}
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Splits the text left to right and drops whitespace, so `SUM (A1)` and `SUM(A1)` give the same
// tokens. A comma is punctuation and not part of a number: `SUM(1,000)` has the two arguments 1
// and 0.
FResult<std::vector<Token>> tokenize(std::string_view text)
{
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < text.size()) {
        // Decodes a whole character so that non-ASCII spaces are skipped too. The tests further
        // down look at single bytes, which is enough because the rest of the syntax is ASCII.
        const auto decoded = base::utf8::decode(text, i);
        if (base::is_unicode_whitespace(decoded.scalar)) {
            i += decoded.length;
            continue;
        }
        const char c = text[i];
        if (is_digit(c) || c == '.') {
            std::size_t j = i;
            while (j < text.size() && (is_digit(text[j]) || text[j] == '.'))
                ++j;
            const std::string_view run = text.substr(i, j - i);
            const auto value = base::parse_finite_number(run);
            // The digit check rejects a run made of points alone, such as `.`, whatever the number
            // parser returns for it.
            if (!value || run.find_first_of("0123456789") == std::string_view::npos)
                return tl::make_unexpected(syntax_error(fmt::format("`{}` isn't a number", run)));
            out.push_back({Token::Kind::Number, *value, {}});
            i = j;
        } else if (is_ascii_letter(c)) {
            std::size_t j = i;
            std::string name;
            // Digits may follow the first letter, so `B2` is one token, while `2B` splits into the
            // number 2 and the name `B`. Upper-casing here lets the parser compare keywords such
            // as ABOVE directly.
            while (j < text.size() && (is_ascii_letter(text[j]) || is_digit(text[j])))
                name += base::ascii_upper(text[j++]);
            out.push_back({Token::Kind::Name, 0, std::move(name)});
            i = j;
        } else if (is_punct(c)) {
            out.push_back({Token::Kind::Punct, 0, std::string(1, c)});
            ++i;
        } else if (c == '<' || c == '=' || c == '>') {
            std::string op(1, c);
            // Only `<=`, `<>` and `>=` join into one operator. `=>` stays two tokens, and the
            // parser then rejects the second one.
            if (i + 1 < text.size() && ((c == '<' && (text[i + 1] == '=' || text[i + 1] == '>')) ||
                                        (c == '>' && text[i + 1] == '=')))
                op += text[i + 1];
            i += op.size();
            out.push_back({Token::Kind::Compare, 0, std::move(op)});
        } else {
            return tl::make_unexpected(
                syntax_error(fmt::format("`{}` isn't part of a formula", text.substr(i, decoded.length))));
        }
    }
    return out;
}

// A cell name: letters A..BK and a row 1..32767, as 0-based (row, column).
std::optional<std::pair<std::size_t, std::size_t>> parse_cell_name(std::string_view name)
{
    std::size_t i = 0;
    std::size_t column = 0;
    while (i < name.size() && is_ascii_letter(name[i])) {
        // Base 26 without a zero digit: A is 1 and Z is 26, so `BK` gives 2 * 26 + 11 = 63, which
        // is column index 62.
        column = column * 26 + static_cast<std::size_t>(base::ascii_upper(name[i]) - 'A' + 1);
        // Checking after each letter stops a long name before the sum can overflow; the row loop
        // does the same after each digit.
        if (column > doc::kMaxGridColumns)
            return std::nullopt;
        ++i;
    }
    // Needs both letters and digits: `A` alone is no cell name.
    if (i == 0 || i == name.size())
        return std::nullopt;
    std::size_t row = 0;
    for (std::size_t j = i; j < name.size(); ++j) {
        if (!is_digit(name[j]))
            return std::nullopt;
        row = row * 10 + static_cast<std::size_t>(name[j] - '0');
        if (row > doc::kMaxTableRows)
            return std::nullopt;
    }
    // Row 0 must be refused before the subtraction below, which would wrap around in an unsigned
    // type. `B4` passes and gives (3, 1).
    if (row == 0)
        return std::nullopt;
    return std::pair{row - 1, column - 1};
}

class Parser {
public:
    explicit Parser(const std::vector<Token>& tokens) : m_tokens(tokens) {}

    // Parses one expression and requires it to use up every token, so `1 2` is an error and not
    // the value 1.
    FResult<Node> formula()
    {
        auto node = comparison();
        if (!node)
            return node;
        if (m_at < m_tokens.size())
            return tl::make_unexpected(syntax_error("unexpected text after the formula"));
        return node;
    }

private:
    const Token* peek() const { return m_at < m_tokens.size() ? &m_tokens[m_at] : nullptr; }
    bool peek_punct(char c) const
    {
        const Token* t = peek();
        return t && t->kind == Token::Kind::Punct && t->text[0] == c;
    }

    // Counts one nesting level before each recursion through a sign, an exponent, a parenthesis or
    // a call, which bounds the stack depth: 32 nested parentheses parse, a 33rd fails. Each
    // success is paired with leave(). Error paths may skip that, because an error ends the whole
    // parse.
    FResult<void> enter()
    {
        if (++m_depth > kMaxFormulaNesting)
            return tl::make_unexpected(syntax_error("the formula is nested too deeply"));
        return {};
    }
    void leave() { --m_depth; }

    // Takes at most one comparison per level. `1<2<3` leaves `<3` unread and fails, while
    // `(1<2)<3` parses because the parentheses start a new level.
    FResult<Node> comparison()
    {
        auto left = additive();
        if (!left)
            return left;
        const Token* t = peek();
        if (t && t->kind == Token::Kind::Compare) {
            std::string op = t->text;
            ++m_at;
            auto right = additive();
            if (!right)
                return right;
            return Node{CompareNode{std::move(op), Box<Node>(std::move(*left)), Box<Node>(std::move(*right))}};
        }
        return left;
    }

    FResult<Node> additive()
    {
        auto left = multiplicative();
        if (!left)
            return left;
        while (peek_punct('+') || peek_punct('-')) {
            const char op = m_tokens[m_at++].text[0];
            auto right = multiplicative();
            if (!right)
                return right;
            // Folding into the left operand makes the operators left-associative: `8-3-2` becomes
            // (8-3)-2 = 3. The loop adds no nesting level, so long sums don't count towards the
            // limit.
            left = Node{BinaryNode{Box<Node>(std::move(*left)), Box<Node>(std::move(*right)), op}};
        }
        return left;
    }

    FResult<Node> multiplicative()
    {
        auto left = power();
        if (!left)
            return left;
        while (peek_punct('*') || peek_punct('/')) {
            const char op = m_tokens[m_at++].text[0];
            auto right = power();
            if (!right)
                return right;
            left = Node{BinaryNode{Box<Node>(std::move(*left)), Box<Node>(std::move(*right)), op}};
        }
        return left;
    }

    // The exponent is parsed by recursion, which makes `^` right-associative: `2^3^2` is 2^(3^2) =
    // 512. The base comes from unary(), so a sign binds tighter than the power and `-2^2` is
    // (-2)^2 = 4.
    FResult<Node> power()
    {
        auto left = unary();
        if (!left)
            return left;
        if (!peek_punct('^'))
            return left;
        ++m_at;
        if (auto status = enter(); !status)
            return tl::make_unexpected(status.error());
        auto right = power();
        leave();
        if (!right)
            return right;
        return Node{BinaryNode{Box<Node>(std::move(*left)), Box<Node>(std::move(*right)), '^'}};
    }

    FResult<Node> unary()
    {
        if (peek_punct('+') || peek_punct('-')) {
            const bool negate = m_tokens[m_at++].text[0] == '-';
            if (auto status = enter(); !status)
                return tl::make_unexpected(status.error());
            auto operand = unary();
            leave();
            // A plus sign leaves no node in the tree; only a minus wraps its operand.
            if (!operand || !negate)
                return operand;
            return Node{NegateNode{Box<Node>(std::move(*operand))}};
        }
        return primary();
    }

    // Reads a number, a parenthesised expression, a call, a direction, a cell or a range. An empty
    // formula ends up here with no token and gets the "ends too soon" error.
    FResult<Node> primary()
    {
        const Token* t = peek();
        if (!t)
            return tl::make_unexpected(syntax_error("the formula ends too soon"));
        switch (t->kind) {
        case Token::Kind::Number:
            ++m_at;
            return Node{NumberNode{t->number}};
        case Token::Kind::Compare:
            return tl::make_unexpected(syntax_error(fmt::format("`{}` is in the wrong place", t->text)));
        case Token::Kind::Punct: {
            if (t->text[0] != '(')
                return tl::make_unexpected(syntax_error(fmt::format("`{}` is in the wrong place", t->text)));
            ++m_at;
            if (auto status = enter(); !status)
                return tl::make_unexpected(status.error());
            auto inner = comparison();
            leave();
            if (!inner)
                return inner;
            if (!peek_punct(')'))
                return tl::make_unexpected(syntax_error("a `(` is missing its `)`"));
            ++m_at;
            return inner;
        }
        case Token::Kind::Name:
            break;
        }
        const std::string name = t->text;
        ++m_at;
        // Tested before the keywords and cell names, so any name followed by `(` is a call, even
        // `ABOVE(` or `B2(`.
        if (peek_punct('('))
            return call(name);
        if (name == "ABOVE")
            return Node{DirectionNode{Direction::Above}};
        if (name == "LEFT")
            return Node{DirectionNode{Direction::Left}};
        if (name == "RIGHT")
            return Node{DirectionNode{Direction::Right}};
        if (name == "BELOW")
            return Node{DirectionNode{Direction::Below}};
        // The bare words become calls without arguments, the same tree as `TRUE()` and `FALSE()`,
        // so evaluation has one form to handle.
        if (name == "TRUE" || name == "FALSE")
            return Node{CallNode{name, {}}};
        const auto cell = parse_cell_name(name);
        if (!cell)
            return tl::make_unexpected(syntax_error(fmt::format("`{}` isn't a cell reference or a function", name)));
        if (!peek_punct(':'))
            return Node{CellNode{name, cell->first, cell->second}};
        ++m_at;
        const Token* end = peek();
        if (!end || end->kind != Token::Kind::Name)
            return tl::make_unexpected(syntax_error("a range ends with a cell reference, such as B4"));
        const auto other = parse_cell_name(end->text);
        if (!other)
            return tl::make_unexpected(syntax_error(fmt::format("`{}` isn't a cell reference", end->text)));
        ++m_at;
        // Orders the corners, so a range may be written from either end: `C4:B2` gives rows 1 to 3
        // and columns 1 to 2, 0-based and inclusive.
        return Node{RangeNode{std::min(cell->first, other->first), std::min(cell->second, other->second),
                              std::max(cell->first, other->first), std::max(cell->second, other->second)}};
    }

    // Expects the read position on the opening parenthesis, which the caller has only peeked at.
    FResult<Node> call(const std::string& name)
    {
        ++m_at;  // "("
        if (auto status = enter(); !status)
            return tl::make_unexpected(status.error());
        CallNode node{name, {}};
        if (peek_punct(')')) {
            ++m_at;
            leave();
            return Node{std::move(node)};
        }
        while (true) {
            // An argument is a full expression, so comparisons such as `A1>2` are allowed in it.
            // It can't be empty: in `SUM(1,)` the `)` reaches primary() and is reported as
            // misplaced.
            auto arg = comparison();
            if (!arg)
                return arg;
            node.args.push_back(std::move(*arg));
            if (peek_punct(',')) {
                ++m_at;
                continue;
            }
            if (peek_punct(')')) {
                ++m_at;
                break;
            }
            if (!peek())
                break;
            return tl::make_unexpected(
                syntax_error(fmt::format("`{}` needs `,` or `)` between its arguments", name)));
        }
        leave();
        return Node{std::move(node)};
    }

    // Held by reference, so the token list must outlive the parser and stay unchanged, as peek()
    // hands out pointers into it.
    const std::vector<Token>& m_tokens;
    std::size_t m_at = 0;
    std::size_t m_depth = 0;
};

}

Result<Node> parse_formula(std::string_view expression)
{
    auto tokens = tokenize(expression);
    if (!tokens)
        return tl::make_unexpected(tokens.error());
    // The tree copies the names and numbers it needs, so it stays valid after the local token list
    // is gone.
    Parser parser(*tokens);
    return parser.formula();
}

}
