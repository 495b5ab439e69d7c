/*
 * Turns rule text into trees of calls with typed arguments, and prints such trees back as text.
 * parse_rule_expression accepts one call and runs check_condition on it; parse_rule_actions
 * accepts calls separated by semicolons and runs check_action on each. Both rest on parse_call,
 * which recurses for nested calls and hands other unquoted arguments to classify_atom. Positions
 * are byte offsets into the full text, passed by value and handed back through ParsedCall::next,
 * so no parser state is shared. The first failure ends the parse and comes back as a
 * RuleParseError instead of an exception.
 */
#include "engines/engine-orq/rules/parser.h"

#include "engines/engine-orq/rules/call_table.h"
#include "engines/engine-orq/text/token.h"

#include "base/utf8.h"

#include <fmt/format.h>

namespace calvera::orq::rules {

namespace utf8 = calvera::base::utf8;

namespace {

// Narrower than atom_char: an argument such as Foo( scans as an atom, then fails in the nested
// parse_call because F cannot start a name.
bool name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }
// Includes +, - and @ so that a compound selector such as w+1@-2 is scanned as a single atom.
// Whitespace, quotes, commas, semicolons and parentheses end it.
bool atom_char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '@';
}
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Start and end are byte offsets, while the column is 1-based and counts Unicode scalars since the
// last newline. For f(a b) the parser stops at offset 3, giving bytes 3..4 and column 4. At the
// end of the text the range is empty.
RuleParseError error_at(std::string_view text, std::size_t at, std::string message)
{
    RuleParseError e;
    e.message = std::move(message);
    e.start = at;
    e.end = at < text.size() ? at + utf8::decode(text, at).length : at;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++e.line;
            line_start = i + 1;
        }
    }
    e.column = 1 + utf8::scalar_count(text.substr(line_start, at - line_start));
    return e;
}

// The atom must not be empty, because front() and back() are read unchecked; parse_call rejects
// empty atoms first. The order of the tests decides the kind: @ first, then word selectors,
// integers, sets and finally enums.
tl::expected<RuleArg, std::string> classify_atom(std::string_view atom)
{
    if (atom.front() == '@') {
        auto cell = parse_cell_selector(atom);
        if (!cell)
            return tl::unexpected(cell.error());
        return RuleArg{Selector{std::nullopt, *cell}};
    }
    // Looking at the second character keeps ordinary words apart from selectors: word or a lone w
    // goes on to become an enum, while w3 is committed here and fails in parse_word_selector,
    // which knows only w0, w+N and w-N.
    if (atom.front() == 'w' && atom.size() >= 2 && (atom[1] == '+' || atom[1] == '-' || ascii_digit(atom[1]))) {
        auto sel = parse_word_selector(atom);
        if (!sel)
            return tl::unexpected(sel.error());
        return RuleArg{*sel};
    }
    // One trailing plus is allowed and stays in the stored text, so 12+ becomes the Integer 12+. A
    // bare + leaves no digits and ends up as an error. The value is kept as text, so no numeric
    // limit applies here.
    std::string_view digits = atom;
    if (digits.back() == '+')
        digits.remove_suffix(1);
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos)
        return RuleArg{RuleArg::Integer{std::string(atom)}};
    // Must come before the enum test, which would also accept capitals: AB is a Set, whereas Ab
    // and A-1 are Enums.
    bool capitals = true;
    for (char c : atom)
        capitals = capitals && c >= 'A' && c <= 'Z';
    if (capitals)
        return RuleArg{RuleArg::Set{std::string(atom)}};
    bool ident = ascii_letter(atom.front());
    for (char c : atom)
        ident = ident && (ascii_letter(c) || ascii_digit(c) || c == '-');
    if (ident)
        return RuleArg{RuleArg::Enum{std::string(atom)}};
    return tl::unexpected(std::string("invalid selector, set, enum, or integer (LANGUAGE section 1)"));
}

}

// Pointer identity settles shared nodes and the case of two null pointers; otherwise the
// pointed-to calls are compared by value.
bool RuleArg::Call::operator==(const Call& other) const
{
    if (call == other.call)
        return true;
    if (!call || !other.call)
        return false;
    return *call == *other.call;
}

// Empty both for arguments that are not selectors and for selectors that name only a cell, so a
// caller cannot tell these two apart from the result.
std::optional<std::int32_t> word_offset(const RuleArg& arg)
{
    const auto* s = std::get_if<Selector>(&arg.value);
    return s ? s->word : std::nullopt;
}

std::optional<std::string> arg_text(const RuleArg& arg)
{
    if (const auto view = arg_view(arg))
        return std::string(*view);
    return std::nullopt;
}

// The view borrows from arg and must not outlive it or a change to its text; arg_text gives an
// owning copy. Selectors and calls yield nullopt, while an empty quoted string yields an engaged,
// empty view.
std::optional<std::string_view> arg_view(const RuleArg& arg)
{
    if (const auto* v = std::get_if<RuleArg::Set>(&arg.value))
        return v->text;
    if (const auto* v = std::get_if<RuleArg::Enum>(&arg.value))
        return v->text;
    if (const auto* v = std::get_if<RuleArg::Str>(&arg.value))
        return v->text;
    if (const auto* v = std::get_if<RuleArg::Integer>(&arg.value))
        return v->text;
    return std::nullopt;
}

std::string RuleParseError::display() const { return fmt::format("{}:{} bytes {}..{}: {}", line, column, start, end, message); }

// Takes only the digits; callers strip the sign and apply it afterwards. Since the result is at
// most 2147483647, negating it cannot overflow, but -2147483648 cannot be written as an offset.
tl::expected<std::int32_t, std::string> parse_selector_offset(std::string_view digits)
{
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return tl::unexpected(fmt::format("selector offset `{}` is not a nonnegative integer", digits));
    std::uint64_t value = 0;
    for (char c : digits) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checking after each digit keeps value small enough that the next multiplication cannot
        // wrap, however long the digit string is.
        if (value > 2147483647u)
            return tl::unexpected(fmt::format("selector offset `{}` exceeds i32", digits));
    }
    return static_cast<std::int32_t>(value);
}

// A signed zero is not folded into the current cell: @0 gives Current, while @+0 and @-0 both give
// Offset with 0.
tl::expected<CellSel, std::string> parse_cell_selector(std::string_view atom)
{
    if (atom == "@0")
        return CellSel{CellSel::Kind::Current, 0};
    if (atom == "@first")
        return CellSel{CellSel::Kind::First, 0};
    if (atom == "@last")
        return CellSel{CellSel::Kind::Last, 0};
    if (atom == "@differing")
        return CellSel{CellSel::Kind::Differing, 0};
    if (atom.starts_with("@+") || atom.starts_with("@-")) {
        auto n = parse_selector_offset(atom.substr(2));
        if (!n)
            return tl::unexpected(n.error());
        return CellSel{CellSel::Kind::Offset, atom[1] == '+' ? *n : -*n};
    }
    return tl::unexpected(fmt::format("`{}` is not a cell selector (LANGUAGE section 1)", atom));
}

// Splits at the first @, parses the cell part, then reads the rest as the word part. For w+1@-2
// the word is 1 and the cell is Offset -2. Without an @ the cell stays unset. Unlike cells, w+0
// and w0 give the same result.
tl::expected<Selector, std::string> parse_word_selector(std::string_view atom)
{
    Selector sel;
    std::string_view word = atom;
    if (const std::size_t at = atom.find('@'); at != std::string_view::npos) {
        auto cell = parse_cell_selector(atom.substr(at));
        if (!cell)
            return tl::unexpected(cell.error());
        sel.cell = *cell;
        word = atom.substr(0, at);
    }
    if (word == "w0") {
        sel.word = 0;
    } else if (word.starts_with("w+") || word.starts_with("w-")) {
        auto n = parse_selector_offset(word.substr(2));
        if (!n)
            return tl::unexpected(n.error());
        sel.word = word[1] == '+' ? *n : -*n;
    } else {
        return tl::unexpected(fmt::format("`{}` is not a word selector (LANGUAGE section 1)", atom));
    }
    return sel;
}

// Parses one call starting exactly at pos; next and call.end are the offset just past its closing
// parenthesis. Nested calls receive the full text rather than a slice, so their offsets and error
// positions need no adjustment.
tl::expected<ParsedCall, RuleParseError> parse_call(std::string_view text, std::size_t pos, std::size_t depth)
{
    // Checked before any recursion, which bounds stack use on deeply nested input. The outermost
    // call has depth 0.
    if (depth >= kMaxCallDepth)
        return tl::unexpected(error_at(text, pos, "nesting exceeds the limit of 256 calls (ENGINE section 2)"));
    const std::size_t start = pos;
    while (pos < text.size() && name_char(text[pos]))
        ++pos;
    if (pos == start)
        return tl::unexpected(error_at(text, pos, "expected a lower-case ASCII call name"));
    RuleCall call;
    call.name = std::string(text.substr(start, pos - start));
    call.start = start;
    if (pos >= text.size() || text[pos] != '(')
        return tl::unexpected(error_at(text, pos, "expected `(` immediately after the call name"));
    ++pos;
    // The empty argument list is handled only here, before the loop, because the loop demands an
    // argument on each pass. That is why f() parses but f(a,) fails.
    if (pos < text.size() && text[pos] == ')') {
        call.end = pos + 1;
        return ParsedCall{std::move(call), pos + 1};
    }
    while (true) {
        if (pos < text.size() && text[pos] == '"') {
            const std::size_t content = ++pos;
            while (true) {
                if (pos >= text.size())
                    return tl::unexpected(error_at(text, text.size(), "unterminated string"));
                // A backslash is refused outright, so a string cannot contain a double quote: the
                // next quote always closes it.
                if (text[pos] == '\\')
                    return tl::unexpected(error_at(text, pos, "string escapes are not defined by LANGUAGE section 1"));
                if (text[pos] == '"')
                    break;
                pos += utf8::decode(text, pos).length;
            }
            // The parameter named text does not hide the namespace here, since lookup before ::
            // ignores variables. The stored string is the normalized form, so it may differ from
            // the source bytes.
            call.args.push_back(RuleArg{RuleArg::Str{text::normalize_token(text.substr(content, pos - content))}});
            ++pos;
        } else {
            const std::size_t atom_start = pos;
            while (pos < text.size() && atom_char(text[pos]))
                ++pos;
            if (pos == atom_start)
                return tl::unexpected(error_at(text, pos, "expected a selector, set, enum, string, integer, or call"));
            if (pos < text.size() && text[pos] == '(') {
                // Restarts at atom_start, not at pos, so the nested call reads its own name again
                // under the stricter name_char rule.
                auto nested = parse_call(text, atom_start, depth + 1);
                if (!nested)
                    return tl::unexpected(std::move(nested.error()));
                pos = nested->next;
                call.args.push_back(RuleArg{RuleArg::Call{std::make_shared<const RuleCall>(std::move(nested->call))}});
            } else {
                auto arg = classify_atom(text.substr(atom_start, pos - atom_start));
                if (!arg)
                    return tl::unexpected(error_at(text, pos, arg.error()));
                call.args.push_back(std::move(*arg));
            }
        }
        if (pos < text.size() && text[pos] == ')') {
            ++pos;
            break;
        }
        // Whitespace is skipped only after a comma. A space before the comma, or right after the
        // opening parenthesis, is an error.
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
            while (pos < text.size()) {
                const auto d = utf8::decode(text, pos);
                if (!d.valid || !base::is_unicode_whitespace(d.scalar))
                    break;
                pos += d.length;
            }
            continue;
        }
        return tl::unexpected(error_at(text, pos, "expected `,` or `)` after the argument"));
    }
    call.end = pos;
    return ParsedCall{std::move(call), pos};
}

namespace {

// Negative numbers bring their own minus sign, so only positive ones need an explicit plus: 3
// prints as w+3 and -3 as w-3.
std::string print_selector(const Selector& s)
{
    std::string out;
    if (s.word) {
        if (*s.word == 0)
            out += "w0";
        else if (*s.word > 0)
            out += fmt::format("w+{}", *s.word);
        else
            out += fmt::format("w{}", *s.word);
    }
    if (s.cell) {
        switch (s.cell->kind) {
        case CellSel::Kind::Current: out += "@0"; break;
        case CellSel::Kind::Offset:
            out += s.cell->offset >= 0 ? fmt::format("@+{}", s.cell->offset) : fmt::format("@{}", s.cell->offset);
            break;
        case CellSel::Kind::First: out += "@first"; break;
        case CellSel::Kind::Last: out += "@last"; break;
        case CellSel::Kind::Differing: out += "@differing"; break;
        }
    }
    return out;
}

}

// Works with print_call by mutual recursion to print nested calls. std::visit requires the visitor
// to accept each alternative of arg.value, so a new argument kind needs an overload here.
std::string print_arg(const RuleArg& arg)
{
    struct Printer {
        std::string operator()(const Selector& s) const { return print_selector(s); }
        std::string operator()(const RuleArg::Set& s) const { return s.text; }
        std::string operator()(const RuleArg::Enum& s) const { return s.text; }
        std::string operator()(const RuleArg::Str& s) const { return "\"" + s.text + "\""; }
        std::string operator()(const RuleArg::Integer& s) const { return s.text; }
        std::string operator()(const RuleArg::Call& c) const { return c.call ? print_call(*c.call) : std::string(); }
    };
    return std::visit(Printer{}, arg.value);
}

// Writes no space after commas, so f(a, b) comes back as f(a,b).
std::string print_call(const RuleCall& call)
{
    std::string out = call.name + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        if (i)
            out += ",";
        out += print_arg(call.args[i]);
    }
    return out + ")";
}

}

namespace calvera::orq::rules {

tl::expected<RuleCall, RuleParseError> parse_rule_expression(std::string_view text)
{
    auto parsed = parse_call(text, 0, 0);
    if (!parsed)
        return tl::unexpected(std::move(parsed.error()));
    // parse_call stops after its own closing parenthesis and ignores what follows, so leftovers
    // have to be caught here, even a trailing space or newline.
    if (parsed->next != text.size())
        return tl::unexpected(error_at(text, parsed->next, "trailing input; whitespace is allowed after commas only"));
    if (auto message = check_condition(parsed->call))
        return tl::unexpected(error_at(text, parsed->call.start, std::move(*message)));
    return std::move(parsed->call);
}

// Succeeds with at least one action: empty text, or a semicolon with nothing after it, fails in
// parse_call for want of a name.
tl::expected<std::vector<RuleCall>, RuleParseError> parse_rule_actions(std::string_view text)
{
    std::vector<RuleCall> actions;
    std::size_t pos = 0;
    while (true) {
        auto parsed = parse_call(text, pos, 0);
        if (!parsed)
            return tl::unexpected(std::move(parsed.error()));
        // Each action is checked before the next is parsed, so the error reported is the earliest
        // in the text. On failure the actions gathered so far are dropped.
        if (auto message = check_action(parsed->call))
            return tl::unexpected(error_at(text, parsed->call.start, std::move(*message)));
        pos = parsed->next;
        actions.push_back(std::move(parsed->call));
        // This test must precede the read of text[pos], which would otherwise run past the end
        // after the last action.
        if (pos == text.size())
            return actions;
        if (text[pos] != ';')
            return tl::unexpected(error_at(text, pos, "expected `;` between actions or end of input"));
        ++pos;
        while (pos < text.size()) {
            const auto d = utf8::decode(text, pos);
            if (!d.valid || !base::is_unicode_whitespace(d.scalar))
                break;
            pos += d.length;
        }
    }
}

}
