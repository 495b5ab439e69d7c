/*
 * Computes the formula of a table cell and returns the result as text. table_formula_eval cuts off
 * an optional number picture, has the rest parsed into a tree and walks it with eval, which calls
 * itself through as_number, collect and call. One Context goes along by reference, holding the
 * formula's position and a count of steps that limits the work of the whole formula. Cell text
 * becomes numbers by way of cell_text_number, using the language found in the cell. Errors travel
 * up as results, and the final number is written by the picture or, without one, in a plain form.
 */
#include "engine/cmd/table/table_formula.h"

#include "engine/cmd/table/table_formula_internal.h"

#include "base/box.h"
#include "base/number_text.h"
#include "base/utf8.h"
#include "doc/props/resolve.h"
#include "doc/edit/table_edit.h"
#include "engine/cmd/file/options_params.h"
#include "engine/cmd/table/table_access.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <variant>
#include <vector>


namespace calvera::engine {

namespace {

using namespace formula_detail;

template <typename T>
using FResult = Result<T>;

// Accepts ASCII digits only and does not depend on the locale. It also takes chars with the high
// bit set, which std::isdigit may not be given directly.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// --- Numbers in cells ------------------------------------------------------------------------

bool decimal_comma(std::optional<std::string_view> language)
{
    // With no language the decimal mark is a point. Otherwise the tag is split at its first "-" or
    // "_": "de-DE" gives "de" and "DE", while "de" alone gives an empty region.
    if (!language || language->empty())
        return false;
    const std::string_view tag = *language;
    const std::size_t cut = tag.find_first_of("-_");
    const std::string_view lang = tag.substr(0, cut);
    const std::string_view region = cut == std::string_view::npos ? std::string_view() : tag.substr(cut + 1, 2);
    return decimal_separator_for_language(lang, region) == ",";
}

// --- Evaluation ------------------------------------------------------------------------------

using Value = std::variant<double, std::vector<double>>;

// Results are made in place: a variant moved into its result makes g++ 12 warn, wrongly, that the
// list it does not hold may be unset.
FResult<Value> number_value(double x) { return FResult<Value>(tl::in_place, std::in_place_index<0>, x); }
FResult<Value> list_value(std::vector<double> xs)
{
    return FResult<Value>(tl::in_place, std::in_place_index<1>, std::move(xs));
}

// Holds references and a view, so table, styles and language must outlive the evaluation. The
// formula's place is kept twice: LEFT and RIGHT count by cell index, ABOVE and BELOW by grid
// column, and the two can differ in rows with merged cells.
struct Context {
    const doc::Table& table;
    const doc::StyleSheet& styles;
    std::optional<std::string_view> language;
    std::size_t row;
    std::size_t cell;
    std::size_t column;
    std::size_t steps = 0;
};

// Adds to one total for the whole formula, so many small ranges are limited just like one large
// one. The limit itself is still allowed; the error comes when the total passes it. Code that
// reads cells calls this before the read.
FResult<void> step(Context& ctx, std::size_t count = 1)
{
    ctx.steps += count;
    if (ctx.steps > kMaxFormulaSteps)
        return tl::make_unexpected(formula_error("Formula too complex"));
    return {};
}

// Takes a grid column, not an index into the row. A position outside the table gives null, which
// number_of treats like a cell without a number.
const doc::Cell* cell_at(const Context& ctx, std::size_t row, std::size_t column)
{
    if (row >= ctx.table.rows.size())
        return nullptr;
    const auto& r = ctx.table.rows[row];
    const auto index = cell_at_grid_column(r, column);
    return index ? &r.cells[*index] : nullptr;
}

// The cell's own language decides how its text is read; the caller's is used only if the cell has
// none. A table may therefore mix cells with decimal commas and cells with decimal points.
std::optional<double> number_of(const Context& ctx, const doc::Cell* cell)
{
    if (!cell)
        return std::nullopt;
    const auto language = cell_language(*cell, ctx.styles);
    return cell_text_number(cell_text(*cell),
                            language ? std::optional<std::string_view>(*language) : ctx.language);
}

// Declared ahead because as_number, collect and call use it, and it reaches them in turn.
FResult<Value> eval(Context& ctx, const Node& node);

// For places that need a single value, such as the operands of + or the condition of IF. A list is
// refused here even if it holds just one number, and infinity or NaN is stopped before it can
// spread into further arithmetic.
FResult<double> as_number(Context& ctx, const Node& node)
{
    auto value = eval(ctx, node);
    if (!value)
        return tl::make_unexpected(value.error());
    if (const double* n = std::get_if<double>(&*value)) {
        if (!std::isfinite(*n))
            return tl::make_unexpected(formula_error("the result is not a number"));
        return *n;
    }
    return tl::make_unexpected(syntax_error("a range can only be used inside a function"));
}

// Flattens the arguments into one list in the order written: 1 followed by a range that holds 2
// and 3 gives 1, 2, 3. Functions that use it therefore take single values and ranges side by side.
FResult<std::vector<double>> collect(Context& ctx, const std::vector<Node>& args)
{
    std::vector<double> out;
    for (const auto& arg : args) {
        auto value = eval(ctx, arg);
        if (!value)
            return tl::make_unexpected(value.error());
        if (const double* n = std::get_if<double>(&*value)) {
            if (!std::isfinite(*n))
                return tl::make_unexpected(formula_error("the result is not a number"));
            out.push_back(*n);
        } else {
            const auto& list = std::get<std::vector<double>>(*value);
            out.insert(out.end(), list.begin(), list.end());
        }
    }
    return out;
}

// Collects the run of numbers nearest to the formula, starting next to it and moving away. For a
// column of "Price", 3, 4 and a blank cell, with the formula below, ABOVE passes over the blank,
// takes 4 and 3, and stops at "Price".
FResult<std::vector<double>> walk(Context& ctx, Direction direction)
{
    std::vector<double> out;
    auto visit = [&](const doc::Cell* cell) -> bool {  // false ends the walk
        const auto number = number_of(ctx, cell);
        if (number) {
            out.push_back(*number);
            return true;
        }
        // A cell without a number ends the walk only once a number has been found. Before that it
        // is passed over, so a gap next to the formula does no harm.
        return out.empty();
    };
    if (direction == Direction::Above || direction == Direction::Below) {
        const bool up = direction == Direction::Above;
        for (std::size_t k = 1;; ++k) {
            // Ends the walk at the first or last row. Going up, the test also keeps ctx.row - k
            // below from wrapping around, as both are unsigned.
            if (up ? k > ctx.row : ctx.row + k >= ctx.table.rows.size())
                break;
            if (auto s = step(ctx); !s)
                return tl::make_unexpected(s.error());
            if (!visit(cell_at(ctx, up ? ctx.row - k : ctx.row + k, ctx.column)))
                break;
        }
        return out;
    }
    if (ctx.row >= ctx.table.rows.size())
        return out;
    const auto& cells = ctx.table.rows[ctx.row].cells;
    // Counts the whole row at once, even if the walk then stops early, so the two loops below need
    // no check of their own.
    if (auto s = step(ctx, cells.size()); !s)
        return tl::make_unexpected(s.error());
    if (direction == Direction::Left) {
        // Starts with the cell just left of the formula and goes down to index 0; testing before
        // the decrement avoids wrapping below zero. The min keeps the start inside the row if the
        // formula's index lies beyond its end.
        for (std::size_t i = std::min(ctx.cell, cells.size()); i-- > 0;)
            if (!visit(&cells[i]))
                break;
    } else {
        for (std::size_t i = ctx.cell + 1; i < cells.size(); ++i)
            if (!visit(&cells[i]))
                break;
    }
    return out;
}

// std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
double round_half_away(double x) { return std::round(x); }

// Checks the name, then the number of arguments, and only then evaluates, so a wrong count is
// reported even if an argument would fail too. DEFINED and IF come before the rest because they
// must not simply evaluate all their arguments and pass on the errors.
FResult<Value> call(Context& ctx, const CallNode& node)
{
    static constexpr std::array<std::string_view, 18> kKnown = {
        "SUM", "AVERAGE", "PRODUCT", "COUNT", "MIN", "MAX", "AND", "OR", "NOT",
        "ABS", "INT",     "SIGN",    "MOD",   "ROUND", "IF", "DEFINED", "TRUE", "FALSE"};
    const std::string& name = node.name;
    // The length test is a quick way out before the search; the known names run from 2 letters
    // (OR, IF) to 7 (AVERAGE). A longer name added to the list needs a higher bound. The
    // comparison is for exact capitals.
    if (name.size() < 2 || name.size() > 7 || std::find(kKnown.begin(), kKnown.end(), name) == kKnown.end())
        return tl::make_unexpected(formula_error(fmt::format("unknown formula function `{}`", name)));
    const std::size_t n = node.args.size();
    const bool constant = name == "TRUE" || name == "FALSE";
    if (!constant && n == 0)
        return tl::make_unexpected(syntax_error(fmt::format("{}() needs an argument", name)));
    if (constant) {
        if (n > 0)
            return tl::make_unexpected(formula_error(fmt::format("{} takes no arguments", name)));
        return number_value(name == "TRUE" ? 1.0 : 0.0);
    }
    if ((name == "NOT" || name == "ABS" || name == "INT" || name == "SIGN") && n != 1)
        return tl::make_unexpected(formula_error(fmt::format("{} takes one argument", name)));
    if ((name == "MOD" || name == "ROUND") && n != 2)
        return tl::make_unexpected(formula_error(fmt::format("{} takes two arguments", name)));
    if (name == "DEFINED" && n != 1)
        return tl::make_unexpected(formula_error("DEFINED takes one argument"));
    if (name == "IF" && n != 3)
        return tl::make_unexpected(formula_error(
            "IF takes three arguments: a condition, the value when it is true, and the value when it is false"));

    // Turns a failure of its argument into 0 instead of passing it on: with a division by zero
    // inside, the result is 0 and the rest of the formula goes on. The steps spent on the argument
    // stay counted.
    if (name == "DEFINED")
        return number_value(eval(ctx, node.args[0]) ? 1.0 : 0.0);
    if (name == "IF") {
        auto condition = as_number(ctx, node.args[0]);
        if (!condition)
            return tl::make_unexpected(condition.error());
        // Only the chosen branch is evaluated, so a condition can protect the other one: when A1
        // is 0, IF(A1=0,0,1/A1) gives 0 and does not reach the division.
        auto chosen = as_number(ctx, node.args[*condition != 0 ? 1 : 2]);
        if (!chosen)
            return tl::make_unexpected(chosen.error());
        return number_value(*chosen);
    }
    if (name == "NOT" || name == "ABS" || name == "INT" || name == "SIGN") {
        auto x = as_number(ctx, node.args[0]);
        if (!x)
            return tl::make_unexpected(x.error());
        if (name == "NOT")
            return number_value(*x == 0 ? 1.0 : 0.0);
        if (name == "ABS")
            return number_value(std::fabs(*x));
        // Rounds down, not toward zero: -2.5 becomes -3.
        if (name == "INT")
            return number_value(std::floor(*x));
        return number_value(std::signbit(*x) ? -1.0 : 1.0);
    }
    if (name == "MOD" || name == "ROUND") {
        auto a = as_number(ctx, node.args[0]);
        if (!a)
            return tl::make_unexpected(a.error());
        auto b = as_number(ctx, node.args[1]);
        if (!b)
            return tl::make_unexpected(b.error());
        if (name == "MOD") {
            if (*b == 0)
                return tl::make_unexpected(formula_error("division by zero"));
            // The result takes the sign of the divisor: for -7 and 3 the quotient is floored to
            // -3, giving -7 + 9 = 2, and for 7 and -3 it gives 7 - 9 = -2. std::fmod would take
            // the sign of the first number instead.
            return number_value(*a - std::floor(*a / *b) * *b);
        }
        // Fractions of a digit are dropped and the count is kept within 15 either way, which
        // bounds the power below. Negative counts round to the left of the point: 1234.5 with -2
        // becomes 12.345, then 12, then 1200.
        const double d = std::trunc(std::clamp(std::isnan(*b) ? 0.0 : *b, -15.0, 15.0));
        const double scale = std::pow(10.0, d);
        const double result = round_half_away(*a * scale) / scale;
        // Scaling can overflow even though both arguments are finite, as with 1e300 and 15 digits.
        if (!std::isfinite(result))
            return tl::make_unexpected(formula_error("the result is not a number"));
        return number_value(result);
    }
    auto numbers = collect(ctx, node.args);
    if (!numbers)
        return tl::make_unexpected(numbers.error());
    const auto& xs = *numbers;
    if (name == "AND" || name == "OR") {
        // An empty list, such as a range of text cells, has no truth value and is an error here,
        // while SUM, COUNT and AVERAGE answer 0 for it.
        if (xs.empty())
            return tl::make_unexpected(formula_error(fmt::format("{} has no numbers to test", name)));
        const bool all = std::all_of(xs.begin(), xs.end(), [](double x) { return x != 0; });
        const bool any = std::any_of(xs.begin(), xs.end(), [](double x) { return x != 0; });
        return number_value((name == "AND" ? all : any) ? 1.0 : 0.0);
    }
    // A sum that overflows is not caught here. It is refused where it is used, by as_number or
    // collect, or at the end by table_formula_eval.
    double sum = 0;
    for (double x : xs)
        sum += x;
    if (name == "SUM")
        return number_value(sum);
    if (name == "AVERAGE")
        return number_value(xs.empty() ? 0.0 : sum / static_cast<double>(xs.size()));
    if (name == "COUNT")
        return number_value(static_cast<double>(xs.size()));
    if (name == "PRODUCT") {
        double product = 1;
        for (double x : xs)
            product *= x;
        return number_value(product);
    }
    // std::min_element and std::max_element return the end iterator for an empty list, which must
    // not be dereferenced.
    if (xs.empty())
        return number_value(0.0);
    return number_value(name == "MIN" ? *std::min_element(xs.begin(), xs.end()) : *std::max_element(xs.begin(), xs.end()));
}

// Tests the node kinds one after another. Ranges and directions give a list, a call gives what its
// function returns, and the other kinds give one number. Operands are evaluated left to right, so
// if both sides fail, the left one's error is reported.
FResult<Value> eval(Context& ctx, const Node& node)
{
    if (const auto* n = std::get_if<NumberNode>(&node.value))
        return number_value(n->value);
    if (const auto* c = std::get_if<CellNode>(&node.value)) {
        if (auto s = step(ctx); !s)
            return tl::make_unexpected(s.error());
        // A cell named on its own must hold a number; a blank or text is an error. Inside a range
        // such cells are left out without complaint.
        const auto number = number_of(ctx, cell_at(ctx, c->row, c->column));
        if (!number)
            return tl::make_unexpected(formula_error(fmt::format("{} doesn't hold a number", c->name)));
        return number_value(*number);
    }
    if (const auto* r = std::get_if<RangeNode>(&node.value)) {
        std::vector<double> out;
        const std::size_t width = grid_column_count(ctx.table);
        // The range is cut to the rows and columns the table has, so one that reaches far beyond
        // the table uses no steps for places that do not exist. Values are gathered row by row.
        for (std::size_t row = r->first_row; row <= r->last_row && row < ctx.table.rows.size(); ++row) {
            for (std::size_t col = r->first_col; col <= r->last_col && col < width; ++col) {
                if (auto s = step(ctx); !s)
                    return tl::make_unexpected(s.error());
                if (const auto number = number_of(ctx, cell_at(ctx, row, col)))
                    out.push_back(*number);
            }
        }
        return list_value(std::move(out));
    }
    if (const auto* d = std::get_if<DirectionNode>(&node.value)) {
        auto list = walk(ctx, d->direction);
        if (!list)
            return tl::make_unexpected(list.error());
        return list_value(std::move(*list));
    }
    if (const auto* neg = std::get_if<NegateNode>(&node.value)) {
        auto x = as_number(ctx, *neg->child);
        if (!x)
            return tl::make_unexpected(x.error());
        return number_value(-*x);
    }
    if (const auto* b = std::get_if<BinaryNode>(&node.value)) {
        auto left = as_number(ctx, *b->left);
        if (!left)
            return tl::make_unexpected(left.error());
        auto right = as_number(ctx, *b->right);
        if (!right)
            return tl::make_unexpected(right.error());
        switch (b->op) {
        case '+':
            return number_value(*left + *right);
        case '-':
            return number_value(*left - *right);
        case '*':
            return number_value(*left * *right);
        case '/':
            if (*right == 0)
                return tl::make_unexpected(formula_error("division by zero"));
            return number_value(*left / *right);
        // Whatever operator is not one of the four above is taken as a power. The check catches
        // cases with no finite real result, such as 0 to the power -1 or the square root of a
        // negative number.
        default: {
            const double result = std::pow(*left, *right);
            if (!std::isfinite(result))
                return tl::make_unexpected(formula_error("the result is not a number"));
            return number_value(result);
        }
        }
    }
    if (const auto* cmp = std::get_if<CompareNode>(&node.value)) {
        auto left = as_number(ctx, *cmp->left);
        if (!left)
            return tl::make_unexpected(left.error());
        auto right = as_number(ctx, *cmp->right);
        if (!right)
            return tl::make_unexpected(right.error());
        // Gives 1 or 0 as an ordinary number, so a comparison can be the condition of IF or take
        // part in arithmetic. The values are compared exactly, with no tolerance.
        const double a = *left, b = *right;
        bool holds = false;
        if (cmp->op == "=")
            holds = a == b;
        else if (cmp->op == "<>")
            holds = a != b;
        else if (cmp->op == "<")
            holds = a < b;
        else if (cmp->op == ">")
            holds = a > b;
        else if (cmp->op == "<=")
            holds = a <= b;
        else
            holds = a >= b;
        return number_value(holds ? 1.0 : 0.0);
    }
    return call(ctx, std::get<CallNode>(node.value));
}

// Whole numbers are written without decimals, others with two: 12 gives "12", and 1234.5 gives
// "1234.50", or "1234,50" in a language with a decimal comma. No group marks are added.
std::string plain_format(double value, std::optional<std::string_view> language)
{
    if (!std::isfinite(value))
        return "0";
    // The bound keeps the conversion within the range of long long; larger whole numbers take the
    // two-decimal form below.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return fmt::format("{}", static_cast<long long>(value));
    std::string text = fmt::format("{:.2f}", value);
    if (decimal_comma(language))
        std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// The language of the formula's cell, else of the first of the table's first 100 cells that has
// one, else the caller's.
std::optional<std::string> result_language(const Context& ctx)
{
    if (ctx.row < ctx.table.rows.size() && ctx.cell < ctx.table.rows[ctx.row].cells.size())
        if (auto language = cell_language(ctx.table.rows[ctx.row].cells[ctx.cell], ctx.styles))
            return language;
    std::size_t looked = 0;
    for (const auto& row : ctx.table.rows) {
        for (const auto& cell : row.cells) {
            // The count runs on across rows. The break leaves only the inner loop, but later rows
            // then stop at their first cell, so no more than 100 are examined.
            if (looked++ >= 100)
                break;
            if (auto language = cell_language(cell, ctx.styles))
                return language;
        }
    }
    if (ctx.language)
        return std::string(*ctx.language);
    return std::nullopt;
}

}

// Reads a plain number by the rules of the language and returns nothing if another character is
// found. With a decimal comma, "-1 234,50%" loses its sign, percent sign and space, becomes
// 1234.50 and is returned as -1234.5. The percent sign is dropped without dividing, so "50%" is
// 50.
std::optional<double> parse_cell_number(std::string_view text, std::optional<std::string_view> language)
{
    std::string_view t = base::trim_whitespace(text);
    bool negative = false;
    if (t.starts_with("-") || t.starts_with("+")) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    } else if (t.starts_with("\u2212")) {
        negative = true;
        // The true minus sign U+2212 takes three bytes in UTF-8.
        t.remove_prefix(3);
    }
    if (t.ends_with("%"))
        t.remove_suffix(1);
    const char decimal = decimal_comma(language) ? ',' : '.';
    // The mark that is not the decimal one groups digits, so the same text depends on the
    // language: "1,234" is 1234 with a decimal point and 1.234 with a decimal comma.
    const char group = decimal == ',' ? '.' : ',';
    std::string plain;
    bool seen_decimal = false;
    bool seen_digit = false;
    std::size_t i = 0;
    while (i < t.size()) {
        const char c = t[i];
        if (is_digit(c)) {
            plain += c;
            seen_digit = true;
            ++i;
        } else if (c == decimal && !seen_decimal) {
            plain += '.';
            seen_decimal = true;
            // A second decimal mark does not match this branch, nor the others, and so makes the
            // text not a number.
            ++i;
        } else if (c == group && !seen_decimal && seen_digit) {
            ++i;
        } else {
            const auto decoded = base::utf8::decode(t, i);
            // Spaces group digits in many languages: plain, no-break and narrow no-break ones.
            if (!seen_digit || seen_decimal ||
                (decoded.scalar != U' ' && decoded.scalar != 0xA0 && decoded.scalar != 0x202F))
                return std::nullopt;
            i += decoded.length;
        }
    }
    // Text such as "-" or "%" has nothing left at this point; it is no number, rather than 0.
    if (!seen_digit)
        return std::nullopt;
    auto value = base::parse_finite_number(plain);
    if (!value)
        return std::nullopt;
    return negative ? -*value : *value;
}

// Tries the strict reading first and falls back to a looser one that ignores currency signs.
// Brackets around the text mean a negative amount: with a decimal point, "(1,200.50)" is read as
// 1200.5 and returned as -1200.5.
std::optional<double> cell_text_number(std::string_view text, std::optional<std::string_view> language)
{
    std::string_view t = base::trim_whitespace(text);
    bool accounting = false;
    if (t.size() > 1 && t.front() == '(' && t.back() == ')') {
        accounting = true;
        t = base::trim_whitespace(t.substr(1, t.size() - 2));
    }
    // Uses the absolute value, so a minus inside the brackets does not cancel them: "(-5)" is -5.
    auto sign = [&](double v) { return accounting ? -std::fabs(v) : v; };
    if (const auto value = parse_cell_number(t, language))
        return sign(*value);
    // The second reading no longer looks at the language: commas are dropped and the point is the
    // decimal mark. "$1,200" fails the strict reading at the "$" and is kept here as "1200".
    std::string kept;
    std::size_t i = 0;
    while (i < t.size()) {
        const auto decoded = base::utf8::decode(t, i);
        const char32_t s = decoded.scalar;
        i += decoded.length;
        if (base::is_unicode_whitespace(s) || s == U'$' || s == U'%' || s == U',' || s == U'£' || s == U'¥' ||
            s == U'৳' || s == U'€')
            continue;
        // Also ensures that the cast to char below loses nothing.
        if (s > 0x7F)
            return std::nullopt;
        const char c = static_cast<char>(s);
        // Signs and the letter E are let through so that forms such as 1.5e3 reach the number
        // parser, which decides whether they are well formed.
        if (!is_digit(c) && c != '+' && c != '-' && c != '.' && c != 'E' && c != 'e')
            return std::nullopt;
        kept += c;
    }
    std::string_view digits = kept;
    if (digits.starts_with("+"))
        digits.remove_prefix(1);
    if (const auto value = base::parse_finite_number(digits))
        return sign(*value);
    return std::nullopt;
}

// Takes the language from the first paragraph with visible text, using its first run that is not
// empty. If no language results from that, the answer is empty; later paragraphs are not tried.
std::optional<std::string> cell_language(const doc::Cell& cell, const doc::StyleSheet& styles)
{
    for (const auto& block : cell.blocks) {
        const auto* paragraph = block->paragraph();
        if (!paragraph || base::trim_whitespace(doc::visible_text(*paragraph)).empty())
            continue;
        // The paragraph mark's properties stand in when no run has a length.
        const doc::CharProps* props = &paragraph->mark();
        for (const auto& run : paragraph->runs()) {
            if (run.len > 0) {
                props = &*run.props;
                break;
            }
        }
        const auto resolved =
            doc::resolve_char_style(styles, doc::paragraph_style_id(paragraph->props()), nullptr, *props);
        if (resolved.lang)
            return std::string(*resolved.lang);
        return std::nullopt;
    }
    return std::nullopt;
}

// Writes the value by a picture of up to three sections in the order positive, negative, zero.
// With "#,##0.00;(#,##0.00)", -1234.5 selects the second section, whose digits part is written as
// 1,234.50 between its literal brackets, giving "(1,234.50)".
std::string format_number_picture(std::string_view picture, double value)
{
    std::vector<std::string_view> sections;
    std::size_t from = 0;
    while (true) {
        const std::size_t cut = picture.find(';', from);
        sections.push_back(picture.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from));
        if (cut == std::string_view::npos)
            break;
        from = cut + 1;
    }
    std::string_view section = sections[0];
    // Set only when a negative value has no section of its own. A negative section shows the sign
    // in its own way, by brackets for example, so a minus would be one too many.
    bool minus = false;
    double v = value;
    if (sections.size() >= 3 && value == 0) {
        section = sections[2];
    } else if (sections.size() >= 2 && value < 0) {
        section = sections[1];
        v = std::fabs(value);
    } else {
        minus = value < 0;
        v = std::fabs(value);
    }
    const std::size_t start = section.find_first_of("#0");
    // A section without digit places is plain text: with "0;0;none", zero is written as "none".
    if (start == std::string_view::npos)
        return std::string(section);
    std::size_t end = start;
    while (end < section.size() && std::string_view("#0,.").find(section[end]) != std::string_view::npos)
        ++end;
    const std::string_view prefix = section.substr(0, start);
    const std::string_view numeric = section.substr(start, end - start);
    const std::string_view suffix = section.substr(end);
    // A percent sign in the literal text scales the value before it is rounded: 0.256 with "0.0%"
    // gives "25.6%".
    if (prefix.find('%') != std::string_view::npos || suffix.find('%') != std::string_view::npos)
        v *= 100;
    const std::size_t point = numeric.find('.');
    const std::string_view int_side = numeric.substr(0, point);
    const std::string_view frac_side = point == std::string_view::npos ? std::string_view() : numeric.substr(point + 1);
    // Zeros are places that must be shown, while "#" shows a digit only where needed. The caps of
    // 64 and 15 keep a long picture from producing endless padding or a scale that is too large.
    const std::size_t min_int = std::min<std::size_t>(std::count(int_side.begin(), int_side.end(), '0'), 64);
    const std::size_t decimals = std::min<std::size_t>(
        std::count(frac_side.begin(), frac_side.end(), '0') + std::count(frac_side.begin(), frac_side.end(), '#'), 15);
    const std::size_t min_dec = std::min<std::size_t>(std::count(frac_side.begin(), frac_side.end(), '0'), decimals);

    const double scale = std::pow(10.0, static_cast<double>(decimals));
    // Rounds halves away from zero before formatting, because fmt would take an exact half to the
    // even digit: 2.5 with "0" gives 3 here and would otherwise give 2.
    const double rounded = std::round(v * scale) / scale;
    if (!std::isfinite(rounded))
        return plain_format(value, std::nullopt);
    const std::string written = fmt::format("{:.{}f}", rounded, decimals);
    const std::size_t dot = written.find('.');
    std::string integer = written.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : written.substr(dot + 1);
    // With no required place the lone zero goes, so 0.5 with "#.00" is ".50". Missing places are
    // filled from the left, so 7 with "000" is "007".
    if (integer == "0" && min_int == 0)
        integer.clear();
    else if (integer.size() < min_int)
        integer.insert(0, min_int - integer.size(), '0');
    if (int_side.find(',') != std::string_view::npos && integer.size() > 3) {
        std::string grouped;
        // Digits before the first comma; 0 means the length is a multiple of three, and the i > 0
        // test then prevents a comma at the front. "1234567" has a lead of 1 and gets commas
        // before positions 1 and 4: 1,234,567.
        const std::size_t lead = integer.size() % 3;
        for (std::size_t i = 0; i < integer.size(); ++i) {
            if (i > 0 && i >= lead && (i - lead) % 3 == 0)
                grouped += ',';
            grouped += integer[i];
        }
        integer = std::move(grouped);
    }
    // Removes zeros that stand only in "#" places: 1.5 with "0.0##" is first written as 1.500 and
    // cut back to 1.5.
    while (fraction.size() > min_dec && fraction.back() == '0')
        fraction.pop_back();
    std::string out;
    // A small negative value that rounds to zero gets no sign: -0.004 with "0.00" is "0.00".
    if (minus && rounded != 0)
        out += '-';
    out += prefix;
    out += integer;
    // The point goes as well when no decimals are left, so 3 with "#.##" is "3".
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    out += suffix;
    return out;
}

// Row and cell are the indexes of the cell that holds the formula; directions are counted from
// there. The whole formula is parsed before a cell is read, so a syntax error is reported ahead of
// errors in the data.
Result<std::string> table_formula_eval(const doc::Table& table, const doc::StyleSheet& styles,
                                       std::optional<std::string_view> language, std::size_t row, std::size_t cell,
                                       std::string_view formula)
{
    std::string_view expression = formula;
    std::optional<std::string_view> switch_text;
    // The first "\#" separates the expression from the number picture. Blanks before it are
    // removed so that they do not count toward the length limit.
    if (const std::size_t at = formula.find("\\#"); at != std::string_view::npos) {
        expression = formula.substr(0, at);
        while (!expression.empty() && base::is_unicode_whitespace(static_cast<unsigned char>(expression.back())))
            expression.remove_suffix(1);
        switch_text = formula.substr(at + 2);
    }
    // Counts characters, not bytes, and leaves out the picture. The limit is checked before
    // parsing, so the parser gets no longer text than this.
    std::size_t characters = 0;
    for (std::size_t at = 0; at < expression.size(); ++characters)
        at += base::utf8::decode(expression, at).length;
    if (characters > kMaxFormulaLength)
        return tl::make_unexpected(
            syntax_error(fmt::format("the formula is longer than {} characters", kMaxFormulaLength)));
    expression = base::trim_whitespace(expression);
    // The equals sign is optional: "=SUM(ABOVE)" and "SUM(ABOVE)" are the same formula.
    if (expression.starts_with("="))
        expression.remove_prefix(1);

    auto tree = parse_formula(expression);
    if (!tree)
        return tl::make_unexpected(tree.error());

    // Stays 0 if the row is outside the table; a formula made only of constants still works then.
    std::size_t column = 0;
    if (row < table.rows.size())
        column = doc::cell_grid_column(table, row, cell);
    Context ctx{table, styles, language, row, cell, column};
    auto value = eval(ctx, *tree);
    if (!value)
        return tl::make_unexpected(value.error());
    // A range or direction on its own, such as "=A1:A3", leaves a list, and there is no rule for
    // writing a list into one cell.
    if (std::holds_alternative<std::vector<double>>(*value))
        return tl::make_unexpected(syntax_error("a range or ABOVE/LEFT/RIGHT/BELOW needs a function, such as SUM"));
    const double number = std::get<double>(*value);
    if (!std::isfinite(number))
        return tl::make_unexpected(formula_error("the result is not a number"));

    if (switch_text) {
        std::string_view rest = base::trim_whitespace(*switch_text);
        std::string_view picture;
        if (rest.starts_with("\"")) {
            rest.remove_prefix(1);
            // A missing closing quote is accepted: find then returns npos and the picture runs to
            // the end of the text.
            picture = rest.substr(0, rest.find('"'));
        } else {
            std::size_t end = 0;
            while (end < rest.size()) {
                const auto decoded = base::utf8::decode(rest, end);
                if (base::is_unicode_whitespace(decoded.scalar))
                    break;
                end += decoded.length;
            }
            picture = rest.substr(0, end);
        }
        // At most 64 characters, cut on a character boundary.
        std::size_t cut = 0;
        for (std::size_t count = 0; cut < picture.size() && count < 64; ++count)
            cut += base::utf8::decode(picture, cut).length;
        picture = picture.substr(0, cut);
        // An empty picture counts as none, and the plain form below is used.
        if (!picture.empty())
            return format_number_picture(picture, number);
    }
    // Kept in a variable because the call below takes only a view of the string.
    const auto result_lang = result_language(ctx);
    return plain_format(number, result_lang ? std::optional<std::string_view>(*result_lang) : std::nullopt);
}

}
