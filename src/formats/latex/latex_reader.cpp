#include "formats/latex/latex_reader.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "formats/flow/builder.h"
#include "formats/latex/latex_math.h"
#include "formats/latex/latex_tables.h"
#include "formats/latex/latex_text.h"
#include "formats/text_decode.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <utility>

namespace calvera::formats::latex {

namespace {

using flow::FlowBlock;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowSpan;
using flow::ListKind;
using flow::ParaKind;
using flow::SpanStyle;
using Kind = LatexTokenKind;
using Window = std::span<const LatexToken>;

constexpr std::size_t kMaxEnvName = 64;
constexpr std::size_t kMaxAnchorsInRow = 64;
constexpr std::size_t kMaxColumnSpec = 4096;
constexpr std::size_t kMaxSpecRepeat = 64;
constexpr std::size_t kMaxSpecWidths = 63;
constexpr std::size_t kMaxTableRows = 32767;
constexpr std::uint32_t kMaxColSpan = 63;
constexpr std::uint32_t kMaxRowSpan = 1000;
constexpr std::uint8_t kMaxItemLevel = 8;
constexpr std::size_t kMaxCellTableDepth = 32;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_blank_text(const LatexToken& token)
{
    return token.kind == Kind::Text && base::trim_whitespace(token.text).empty();
}

bool is_command(const LatexToken& token, std::string_view name)
{
    return token.kind == Kind::Command && token.text == name;
}

bool name_in(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string trimmed(std::string_view text) { return std::string(base::trim_whitespace(text)); }

void push_text_token(std::vector<LatexToken>& tokens, std::string_view text)
{
    if (!tokens.empty() && tokens.back().kind == Kind::Text) {
        tokens.back().text += text;
        return;
    }
    tokens.push_back({Kind::Text, std::string(text), false});
}

// Tokenizer ---------------------------------------------------------------------------------------

class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : m_text(text) {}

    std::vector<LatexToken> run()
    {
        const std::size_t n = m_text.size();
        while (m_pos < n) {
            const char c = m_text[m_pos];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                std::size_t line_feeds = 0;
                while (m_pos < n && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n'
                                     || m_text[m_pos] == '\r')) {
                    line_feeds += m_text[m_pos] == '\n';
                    ++m_pos;
                }
                if (line_feeds >= 2)
                    m_tokens.push_back({Kind::ParBreak, {}, false});
                else
                    push_text_token(m_tokens, " ");
                continue;
            }
            switch (c) {
            case '%':
                skip_comment();
                continue;
            case '$':
                if (m_pos + 1 < n && m_text[m_pos + 1] == '$') {
                    m_pos += 2;
                    m_tokens.push_back({Kind::Math, read_until("$$"), true});
                } else {
                    ++m_pos;
                    m_tokens.push_back({Kind::Math, read_until("$"), false});
                }
                continue;
            case '&':
                single(Kind::AlignTab);
                continue;
            case '{':
                single(Kind::BeginGroup);
                continue;
            case '}':
                single(Kind::EndGroup);
                continue;
            case '~':
                single(Kind::Tie);
                continue;
            case '\\':
                ++m_pos;
                control_sequence();
                continue;
            default:
                break;
            }
            const std::size_t start = m_pos;
            while (m_pos < n && std::string_view(" \t\n\r$%&\\{}~").find(m_text[m_pos]) == std::string_view::npos)
                ++m_pos;
            push_text_token(m_tokens, m_text.substr(start, m_pos - start));
        }
        return std::move(m_tokens);
    }

private:
    void single(Kind kind)
    {
        m_tokens.push_back({kind, {}, false});
        ++m_pos;
    }

    void skip_comment()
    {
        const std::size_t line_feed = m_text.find('\n', m_pos);
        if (line_feed == std::string_view::npos) {
            m_pos = m_text.size();
            return;
        }
        m_pos = line_feed + 1;
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
    }

    std::string read_until(std::string_view terminator)
    {
        const std::size_t found = m_text.find(terminator, m_pos);
        std::string body;
        if (found == std::string_view::npos) {
            body = m_text.substr(m_pos);
            m_pos = m_text.size();
        } else {
            body = m_text.substr(m_pos, found - m_pos);
            m_pos = found + terminator.size();
        }
        return body;
    }

    std::optional<std::string> read_env_name()
    {
        std::size_t p = m_pos;
        while (p < m_text.size() && (m_text[p] == ' ' || m_text[p] == '\t'))
            ++p;
        if (p >= m_text.size() || m_text[p] != '{')
            return std::nullopt;
        const std::size_t close = m_text.find('}', p + 1);
        if (close == std::string_view::npos || close - p - 1 > kMaxEnvName)
            return std::nullopt;
        m_pos = close + 1;
        return trimmed(m_text.substr(p + 1, close - p - 1));
    }

    void control_sequence()
    {
        const std::size_t n = m_text.size();
        if (m_pos >= n)
            return;
        const std::string_view word = latex_command_name(m_text, m_pos);
        if (word.empty()) {
            const char c = m_text[m_pos];
            if (c == '(') {
                ++m_pos;
                m_tokens.push_back({Kind::Math, read_until("\\)"), false});
                return;
            }
            if (c == '[') {
                ++m_pos;
                m_tokens.push_back({Kind::Math, read_until("\\]"), true});
                return;
            }
            const auto d = base::utf8::decode(m_text, m_pos);
            m_tokens.push_back({Kind::Command, std::string(m_text.substr(m_pos, d.length)), false});
            m_pos += d.length;
            return;
        }
        m_pos += word.size();
        std::string name(word);
        if (m_pos < n && m_text[m_pos] == '*') {
            name += '*';
            ++m_pos;
        }
        if (name == "begin") {
            begin_environment();
            return;
        }
        if (name == "end") {
            if (auto env = read_env_name())
                m_tokens.push_back({Kind::End, std::move(*env), false});
            else
                m_tokens.push_back({Kind::Command, "end", false});
            return;
        }
        if (name == "verb" || name == "verb*") {
            verb();
            return;
        }
        m_tokens.push_back({Kind::Command, std::move(name), false});
        while (m_pos < n && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
        if (m_pos < n && m_text[m_pos] == '\n') {
            ++m_pos;
            while (m_pos < n && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
                ++m_pos;
        }
    }

    void begin_environment()
    {
        auto env = read_env_name();
        if (!env) {
            m_tokens.push_back({Kind::Command, "begin", false});
            return;
        }
        const std::string end_text = "\\end{" + *env + "}";
        if (name_in(*env, {"verbatim", "Verbatim", "verbatim*", "alltt", "lstlisting", "minted", "comment"})) {
            const std::size_t line_feed = m_text.find('\n', m_pos);
            m_pos = line_feed == std::string_view::npos ? m_text.size() : line_feed + 1;
            std::string body = read_until(end_text);
            if (*env != "comment")
                m_tokens.push_back({Kind::VerbatimEnv, std::move(body), false});
            return;
        }
        if (name_in(*env, {"equation", "equation*", "align", "align*", "alignat", "alignat*", "gather", "gather*",
                           "multline", "multline*", "flalign", "flalign*", "eqnarray", "eqnarray*", "displaymath",
                           "math"})) {
            const bool display = *env != "math";
            m_tokens.push_back({Kind::Math, read_until(end_text), display});
            return;
        }
        m_tokens.push_back({Kind::Begin, std::move(*env), false});
    }

    void verb()
    {
        if (m_pos >= m_text.size())
            return;
        const auto d = base::utf8::decode(m_text, m_pos);
        const std::string_view delimiter = m_text.substr(m_pos, d.length);
        m_pos += d.length;
        if (base::is_unicode_whitespace(d.scalar) || (d.scalar < 0x80 && is_ascii_letter(static_cast<char>(d.scalar))))
            return;
        m_tokens.push_back({Kind::Verb, read_until(delimiter), false});
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::vector<LatexToken> m_tokens;
};

// Parser ------------------------------------------------------------------------------------------

enum class Scope : std::uint8_t { Full, Paragraph, None };

class Parser {
public:
    Parser() = default;

    std::vector<FlowBlock> blocks;
    FlowPara paragraph;
    SpanStyle span;
    std::vector<bool> list_stack;  // true for a numbered list
    std::string title;
    std::string author;
    std::optional<std::string> pending_text;
    Window tokens;
    std::size_t position = 0;
    std::size_t depth = 0;
    bool page_break_pending = false;
    ParaKind default_kind = ParaKind::Normal;
    std::uint8_t default_level = 0;
    std::optional<doc::ParaAlign> alignment;
    std::optional<bool> rtl;  // the direction an otherlanguage environment gives its paragraphs
    std::uint8_t heading_offset = 0;

    void parse_blocks(std::optional<std::string_view> end_name);
    void finish_parse()
    {
        flush_pending_text();
        flush_paragraph();
    }
    void flush_paragraph();
    std::string argument_as_text();

private:
    // The rest of a word whose first part was taken as an argument; appended after the command.
    std::string m_argument_rest;
    // Arguments made of a part of a text token live here, where their addresses stay put.
    std::deque<LatexToken> m_synthetic;

    void push_latex_text(std::string_view text);
    void flush_pending_text();
    void push_block(FlowPara para) { blocks.emplace_back(std::move(para)); }
    void push_anchor(std::string name);

    void skip_blank()
    {
        while (position < tokens.size() && is_blank_text(tokens[position]))
            ++position;
    }
    Window next_argument();
    std::optional<std::string> optional_argument();
    std::string argument_source();
    std::string argument_plain() { return tokens_to_plain_text(next_argument()); }

    void parse_window(Window window);
    void styled(Window argument, const std::function<void(SpanStyle&)>& change);
    void styled_next(const std::function<void(SpanStyle&)>& change) { styled(next_argument(), change); }

    void handle_token(const LatexToken& token);
    void handle_command(const std::string& name);
    bool handle_named_command(const std::string& name);
    void accent(char32_t mark);
    void list_item();
    void parse_heading(int level);
    void skip_command_arguments(std::string_view name);
    void rule_paragraph();

    void handle_environment(const std::string& name);
    void parse_environment_content(const std::string& name) { parse_blocks(name); }
    void table_environment(const std::string& name);
};

void Parser::push_latex_text(std::string_view text)
{
    bool strip = true;
    for (auto it = paragraph.inlines.rbegin(); it != paragraph.inlines.rend(); ++it) {
        if (std::holds_alternative<FlowInline::Bookmark>(it->value))
            continue;
        if (const auto* run = std::get_if<FlowSpan>(&it->value))
            strip = run->text.empty() || run->text.back() == ' ' || run->text.back() == '\n';
        else
            strip = false;
        break;
    }
    if (strip)
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
    if (!text.empty())
        flow::push_text_run(paragraph.inlines, text, span);
}

void Parser::flush_pending_text()
{
    if (!pending_text)
        return;
    const std::string text = apply_text_ligatures(*pending_text);
    pending_text.reset();
    push_latex_text(text);
}

void Parser::push_anchor(std::string name)
{
    std::size_t in_row = 0;
    for (auto it = paragraph.inlines.rbegin(); it != paragraph.inlines.rend(); ++it) {
        if (!std::holds_alternative<FlowInline::Bookmark>(it->value))
            break;
        ++in_row;
    }
    if (in_row >= kMaxAnchorsInRow)
        return;
    paragraph.inlines.push_back({FlowInline::Bookmark{std::move(name)}});
}

void Parser::flush_paragraph()
{
    FlowPara para = std::exchange(paragraph, FlowPara{});
    flow::trim_para_edges(para, U" \t\r\n", U" \t\r\n");
    bool has_content = false;
    for (const auto& run : para.inlines) {
        const auto* text = std::get_if<FlowSpan>(&run.value);
        has_content = has_content || !text || !text->text.empty();
    }
    if (!has_content && para.list == ListKind::None)
        return;
    if (para.kind == ParaKind::Normal) {
        para.kind = default_kind;
        para.heading_level = default_level;
    }
    if (!para.align)
        para.align = alignment;
    if (!para.rtl)
        para.rtl = rtl;
    if (page_break_pending) {
        para.page_break_before = true;
        page_break_pending = false;
    }
    blocks.emplace_back(std::move(para));
}

Window Parser::next_argument()
{
    skip_blank();
    if (position >= tokens.size())
        return {};
    const LatexToken& token = tokens[position];
    if (token.kind == Kind::Command) {
        ++position;
        return tokens.subspan(position - 1, 1);
    }
    if (token.kind == Kind::Text) {
        ++position;
        // A bare word argument ends at the first white space.
        std::string_view text = token.text;
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        const std::size_t space = text.find_first_of(" \t\r\n");
        if (space == std::string_view::npos && text.size() == token.text.size())
            return tokens.subspan(position - 1, 1);
        m_synthetic.push_back({Kind::Text, std::string(text.substr(0, space)), false});
        if (space != std::string_view::npos)
            m_argument_rest += text.substr(space);
        return {&m_synthetic.back(), 1};
    }
    if (token.kind == Kind::BeginGroup) {
        const std::size_t start = position + 1;
        std::size_t level = 0;
        for (std::size_t i = start; i < tokens.size(); ++i) {
            if (tokens[i].kind == Kind::BeginGroup) {
                ++level;
            } else if (tokens[i].kind == Kind::EndGroup) {
                if (level == 0) {
                    position = i + 1;
                    return tokens.subspan(start, i - start);
                }
                --level;
            }
        }
        position = tokens.size();
        return tokens.subspan(start);
    }
    return {};
}

std::optional<std::string> Parser::optional_argument()
{
    const std::size_t before = position;
    skip_blank();
    if (position >= tokens.size() || tokens[position].kind != Kind::Text || !tokens[position].text.starts_with('[')) {
        position = before;
        return std::nullopt;
    }
    std::string value;
    // The bracket may close inside the same text token.
    std::string_view first = std::string_view(tokens[position].text).substr(1);
    ++position;
    auto take_text = [&](std::string_view text) -> bool {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) {
            value += text;
            return false;
        }
        value += text.substr(0, close);
        const std::string_view rest = text.substr(close + 1);
        if (!base::trim_whitespace(rest).empty())
            pending_text = pending_text.value_or("") + std::string(rest);
        return true;
    };
    if (take_text(first))
        return value;
    while (position < tokens.size()) {
        const LatexToken& token = tokens[position];
        switch (token.kind) {
        case Kind::Command:
            value += '\\';
            value += token.text;
            break;
        case Kind::BeginGroup:
            value += '{';
            break;
        case Kind::EndGroup:
            value += '}';
            break;
        case Kind::Text:
            ++position;
            if (take_text(token.text))
                return value;
            continue;
        case Kind::ParBreak:
            return value;
        default:
            break;
        }
        ++position;
    }
    return value;
}

std::string Parser::argument_source()
{
    std::string out;
    for (const LatexToken& token : next_argument()) {
        switch (token.kind) {
        case Kind::Command: {
            out += '\\';
            out += token.text;
            bool letters = !token.text.empty();
            for (const char c : token.text)
                letters = letters && is_ascii_letter(c);
            if (letters)
                out += ' ';
            break;
        }
        case Kind::BeginGroup:
            out += '{';
            break;
        case Kind::EndGroup:
            out += '}';
            break;
        case Kind::Text:
            out += token.text;
            break;
        case Kind::ParBreak:
            out += ' ';
            break;
        case Kind::AlignTab:
            out += '&';
            break;
        case Kind::Tie:
            out += '~';
            break;
        case Kind::Math:
            out += '$' + token.text + '$';
            break;
        case Kind::VerbatimEnv:
        case Kind::Verb:
            out += token.text;
            break;
        case Kind::Begin:
            out += "\\begin{" + token.text + "}";
            break;
        case Kind::End:
            out += "\\end{" + token.text + "}";
            break;
        }
    }
    return out;
}

std::string Parser::argument_as_text()
{
    const Window argument = next_argument();
    if (depth >= kMaxLatexDepth)
        return {};
    Parser inner;
    inner.depth = depth + 1;
    inner.tokens = argument;
    inner.parse_blocks(std::nullopt);
    inner.finish_parse();
    std::string joined;
    for (const auto& block : inner.blocks) {
        if (const FlowPara* para = block.para()) {
            if (!joined.empty())
                joined += ' ';
            joined += flow::para_text(*para);
        }
    }
    return collapse_whitespace(joined);
}

void Parser::parse_window(Window window)
{
    const Window saved_tokens = tokens;
    const std::size_t saved_position = position;
    std::string saved_rest = std::exchange(m_argument_rest, {});
    tokens = window;
    position = 0;
    ++depth;
    parse_blocks(std::nullopt);
    flush_pending_text();
    --depth;
    tokens = saved_tokens;
    position = saved_position;
    m_argument_rest = std::move(saved_rest) + m_argument_rest;
}

void Parser::styled(Window argument, const std::function<void(SpanStyle&)>& change)
{
    if (depth >= kMaxLatexDepth) {
        push_latex_text(tokens_to_plain_text(argument));
        return;
    }
    const SpanStyle saved = span;
    change(span);
    parse_window(argument);
    span = saved;
}

void Parser::parse_blocks(std::optional<std::string_view> end_name)
{
    flush_pending_text();
    while (position < tokens.size()) {
        const LatexToken& token = tokens[position++];
        if (token.kind == Kind::End && end_name && token.text == *end_name)
            return;
        handle_token(token);
        if (!m_argument_rest.empty())
            pending_text = pending_text.value_or("") + std::exchange(m_argument_rest, {});
        flush_pending_text();
    }
}

void Parser::handle_token(const LatexToken& token)
{
    switch (token.kind) {
    case Kind::Command:
        handle_command(token.text);
        return;
    case Kind::BeginGroup: {
        --position;
        const Window group = next_argument();
        if (depth >= kMaxLatexDepth) {
            push_latex_text(tokens_to_plain_text(group));
            return;
        }
        const SpanStyle saved_span = span;
        const ParaKind saved_kind = default_kind;
        const std::uint8_t saved_level = default_level;
        const auto saved_alignment = alignment;
        parse_window(group);
        span = saved_span;
        default_kind = saved_kind;
        default_level = saved_level;
        alignment = saved_alignment;
        return;
    }
    case Kind::EndGroup:
    case Kind::End:
        return;
    case Kind::Text:
        push_latex_text(apply_text_ligatures(token.text));
        return;
    case Kind::ParBreak:
        flush_paragraph();
        return;
    case Kind::AlignTab:
        push_latex_text(" ");
        return;
    case Kind::Tie:
        push_latex_text("\u00A0");
        return;
    case Kind::Math: {
        std::string linear = latex_math_to_linear(token.text);
        if (linear.empty())
            return;
        if (!token.display) {
            paragraph.inlines.push_back({FlowInline::Equation{std::move(linear), false}});
            return;
        }
        flush_paragraph();
        paragraph.inlines.push_back({FlowInline::Equation{std::move(linear), true}});
        flush_paragraph();
        return;
    }
    case Kind::VerbatimEnv: {
        flush_paragraph();
        std::string_view body = token.text;
        if (body.starts_with('\n'))
            body.remove_prefix(1);
        if (body.ends_with('\n'))
            body.remove_suffix(1);
        if (body.empty())
            return;
        std::size_t start = 0;
        while (start <= body.size()) {
            std::size_t end = body.find('\n', start);
            if (end == std::string_view::npos)
                end = body.size();
            std::string_view line = body.substr(start, end - start);
            while (line.ends_with('\r'))
                line.remove_suffix(1);
            FlowPara code;
            code.kind = ParaKind::Code;
            code.inlines.push_back({FlowSpan{std::string(line), SpanStyle{}}});
            push_block(std::move(code));
            start = end + 1;
        }
        return;
    }
    case Kind::Verb: {
        SpanStyle style = span;
        style.code = true;
        flow::push_text_run(paragraph.inlines, token.text, style);
        return;
    }
    case Kind::Begin:
        if (depth < kMaxLatexDepth)
            handle_environment(token.text);
        return;
    }
}

// Commands ----------------------------------------------------------------------------------------

void Parser::handle_command(const std::string& name)
{
    if (const auto symbol = text_symbol(name)) {
        if (name == "item")
            list_item();
        else if (name == "centering")
            alignment = doc::ParaAlign::Center;
        else if (name == "raggedleft")
            alignment = doc::ParaAlign::Right;
        else if (name == "raggedright")
            alignment = doc::ParaAlign::Left;
        else if (!symbol->empty())
            push_latex_text(*symbol);
        return;
    }
    if (const auto mark = accent_mark(name)) {
        accent(*mark);
        return;
    }
    if (const auto size = font_size_for_name(name)) {
        if (*size > 0)
            span.size = *size;
        else
            span.size.reset();
        return;
    }
    if (handle_named_command(name))
        return;
    if (is_ignorable_command(name)) {
        skip_command_arguments(name);
        return;
    }
    (void)optional_argument();
}

void Parser::accent(char32_t mark)
{
    std::string base_text;
    std::string rest;
    skip_blank();
    if (position < tokens.size() && tokens[position].kind == Kind::Text) {
        base_text = tokens[position].text;
        ++position;
        if (!base_text.empty()) {
            const auto d = base::utf8::decode(base_text, 0);
            if (d.length < base_text.size())
                pending_text = pending_text.value_or("") + base_text.substr(d.length);
            base_text.resize(d.length);
        }
    } else {
        base_text = tokens_to_plain_text(next_argument());
        if (!base_text.empty()) {
            const auto d = base::utf8::decode(base_text, 0);
            rest = base_text.substr(d.length);
            base_text.resize(d.length);
        }
    }
    std::string out;
    if (base_text.empty())
        base::utf8::append(out, mark);
    else
        out = compose_accent(base::utf8::decode(base_text, 0).scalar, mark);
    push_latex_text(out + rest);
}

void Parser::list_item()
{
    flush_paragraph();
    if (!list_stack.empty()) {
        paragraph.list = list_stack.back() ? ListKind::Ordered : ListKind::Bullet;
        paragraph.list_level = static_cast<std::uint8_t>(std::min<std::size_t>(list_stack.size() - 1, kMaxItemLevel));
    }
    if (const auto label = optional_argument()) {
        SpanStyle style = span;
        style.bold = true;
        flow::push_text_run(paragraph.inlines, trimmed(*label) + " ", style);
    }
}

void Parser::parse_heading(int level)
{
    level = std::clamp(level, 1, 6);
    (void)optional_argument();
    const Window title_tokens = next_argument();
    flush_paragraph();
    paragraph.kind = ParaKind::Heading;
    paragraph.heading_level = static_cast<std::uint8_t>(level);
    styled(title_tokens, [](SpanStyle&) {});
    flush_paragraph();
}

void Parser::rule_paragraph()
{
    flush_paragraph();
    FlowPara rule;
    rule.kind = ParaKind::Rule;
    push_block(std::move(rule));
}

void Parser::skip_command_arguments(std::string_view name)
{
    if (name_in(name, {"newcommand", "renewcommand", "providecommand", "newcommand*", "renewcommand*",
                       "providecommand*", "def", "let"})) {
        const int names = name == "let" ? 2 : 1;
        for (int i = 0; i < names; ++i) {
            skip_blank();
            if (position < tokens.size() && tokens[position].kind == Kind::Command)
                ++position;
        }
        if (name == "def")
            while (position < tokens.size() && tokens[position].kind == Kind::Text)
                ++position;
    }
    while (true) {
        const std::size_t before = position;
        skip_blank();
        if (position >= tokens.size()) {
            position = before;
            return;
        }
        const LatexToken& token = tokens[position];
        if (token.kind == Kind::BeginGroup) {
            (void)next_argument();
            continue;
        }
        if (token.kind == Kind::Text && token.text.starts_with('[')) {
            (void)optional_argument();
            if (pending_text)
                return;
            continue;
        }
        position = before;
        return;
    }
}

std::optional<float> parse_font_size(std::string_view text)
{
    if (const auto length = parse_tex_length(text))
        return length;
    const std::string number = trimmed(text);
    if (number.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size())
        return std::nullopt;
    return static_cast<float>(value);
}

bool Parser::handle_named_command(const std::string& name)
{
    auto heading = [&](int level) { parse_heading(level); };
    const int offset = heading_offset;
    if (name == "part" || name == "part*") {
        heading(1);
    } else if (name == "chapter" || name == "chapter*") {
        heading(offset == 0 ? 1 : offset);
    } else if (name == "section" || name == "section*") {
        heading(offset + 1);
    } else if (name == "subsection" || name == "subsection*") {
        heading(offset + 2);
    } else if (name == "subsubsection" || name == "subsubsection*") {
        heading(offset + 3);
    } else if (name == "paragraph" || name == "paragraph*") {
        heading(offset + 4);
    } else if (name == "subparagraph" || name == "subparagraph*") {
        heading(offset + 5);
    } else if (name == "par") {
        flush_paragraph();
    } else if (name_in(name, {"\\", "newline", "linebreak", "break"})) {
        (void)optional_argument();
        push_latex_text("\n");
    } else if (name_in(name, {"newpage", "clearpage", "cleardoublepage", "pagebreak", "eject"})) {
        (void)optional_argument();
        flush_paragraph();
        page_break_pending = true;
    } else if (name == "hrule" || name == "hrulefill") {
        (void)optional_argument();
        rule_paragraph();
    } else if (name == "rule") {
        (void)optional_argument();
        const std::string width = argument_source();
        (void)next_argument();
        if (width.find("linewidth") != std::string::npos || width.find("textwidth") != std::string::npos
            || width.find("columnwidth") != std::string::npos)
            rule_paragraph();
    } else if (name == "title") {
        title = argument_as_text();
    } else if (name == "author") {
        author = argument_as_text();
    } else if (name == "maketitle") {
        flush_paragraph();
        if (!title.empty()) {
            FlowPara para;
            para.kind = ParaKind::Title;
            para.inlines.push_back({FlowSpan{title, SpanStyle{}}});
            push_block(std::move(para));
        }
        if (!author.empty()) {
            FlowPara para;
            para.align = doc::ParaAlign::Center;
            para.inlines.push_back({FlowSpan{author, SpanStyle{}}});
            push_block(std::move(para));
        }
    } else if (name == "bf" || name == "bfseries") {
        span.bold = true;
    } else if (name == "mdseries") {
        span.bold = false;
    } else if (name_in(name, {"it", "sl", "em", "itshape", "slshape"})) {
        span.italic = true;
    } else if (name == "upshape") {
        span.italic = false;
    } else if (name == "tt" || name == "ttfamily") {
        span.code = true;
    } else if (name_in(name, {"sc", "rm", "sf", "rmfamily", "sffamily", "scshape", "normalfont*"})) {
    } else if (name == "fontsize") {
        const auto size = parse_font_size(argument_source());
        (void)next_argument();
        if (size && *size >= 1 && *size <= 1638)
            span.size = *size;
        else
            span.size.reset();
    } else if (name == "color") {
        const auto model = optional_argument();
        const std::string text = argument_plain();
        if (const auto colour = parse_latex_colour(model, text))
            span.color = *colour;
        else
            span.color.reset();
    } else if (name == "textbf") {
        styled_next([](SpanStyle& s) { s.bold = true; });
    } else if (name == "textit" || name == "textsl") {
        styled_next([](SpanStyle& s) { s.italic = true; });
    } else if (name == "emph") {
        styled_next([](SpanStyle& s) { s.italic = !s.italic; });
    } else if (name_in(name, {"underline", "ul", "uline", "uuline"})) {
        styled_next([](SpanStyle& s) { s.underline = true; });
    } else if (name_in(name, {"sout", "xout", "st", "cancel"})) {
        styled_next([](SpanStyle& s) { s.strike = true; });
    } else if (name_in(name, {"texttt", "code", "path"})) {
        styled_next([](SpanStyle& s) { s.code = true; });
    } else if (name == "textsuperscript") {
        styled_next([](SpanStyle& s) { s.superscript = true; });
    } else if (name == "textsubscript") {
        styled_next([](SpanStyle& s) { s.subscript = true; });
    } else if (name == "textnormal") {
        styled_next([](SpanStyle& s) {
            SpanStyle plain;
            plain.link = s.link;
            s = plain;
        });
    } else if (name == "textmd") {
        styled_next([](SpanStyle& s) { s.bold = false; });
    } else if (name == "textup") {
        styled_next([](SpanStyle& s) { s.italic = false; });
    } else if (name_in(name, {"mbox", "fbox", "hbox", "text", "textrm", "textsf", "textsc", "textls", "uppercase",
                              "lowercase", "MakeUppercase", "MakeLowercase"})) {
        styled_next([](SpanStyle&) {});
    } else if (name == "makebox" || name == "framebox") {
        (void)optional_argument();
        (void)optional_argument();
        styled_next([](SpanStyle&) {});
    } else if (name == "foreignlanguage") {
        (void)next_argument();
        styled_next([](SpanStyle&) {});
    } else if (name == "enquote") {
        push_latex_text("\u201C");
        styled_next([](SpanStyle&) {});
        push_latex_text("\u201D");
    } else if (name == "textcolor" || name == "colorbox") {
        const auto model = optional_argument();
        const auto colour = parse_latex_colour(model, argument_plain());
        const bool background = name == "colorbox";
        styled_next([&](SpanStyle& s) {
            if (!colour)
                return;
            if (background)
                s.background = *colour;
            else
                s.color = *colour;
        });
    } else if (name == "hl" || name == "highlight") {
        const auto model = optional_argument();
        const auto colour = parse_latex_colour(model, "yellow");
        styled_next([&](SpanStyle& s) {
            if (colour)
                s.background = *colour;
        });
    } else if (name == "cellcolor") {
        (void)optional_argument();
        (void)next_argument();
    } else if (name_in(name, {"footnote", "footnotetext", "marginpar"})) {
        (void)optional_argument();
        push_latex_text(" (");
        styled_next([](SpanStyle&) {});
        push_latex_text(")");
    } else if (name == "multicolumn" || name == "multirow") {
        (void)next_argument();
        (void)optional_argument();
        (void)next_argument();
        styled_next([](SpanStyle&) {});
    } else if (name == "href") {
        const std::string target = argument_plain();
        styled_next([&](SpanStyle& s) { s.link = target; });
    } else if (name == "url" || name == "nolinkurl") {
        const std::string text = argument_plain();
        SpanStyle style = span;
        if (name == "url")
            style.link = text;
        flow::push_text_run(paragraph.inlines, text, style);
    } else if (name == "hyperlink") {
        const std::string anchor = argument_plain();
        styled_next([&](SpanStyle& s) { s.link = "#" + anchor; });
    } else if (name == "hypertarget") {
        push_anchor(argument_plain());
        styled_next([](SpanStyle&) {});
    } else if (name == "label") {
        push_anchor(argument_plain());
    } else if (name_in(name, {"ref", "cref", "Cref", "eqref", "pageref", "autoref", "nameref"})) {
        const std::string key = argument_plain();
        SpanStyle style = span;
        style.link = "#" + key;
        flow::push_text_run(paragraph.inlines, key, style);
    } else if (name_in(name, {"cite", "citep", "citet", "textcite", "autocite", "parencite"})) {
        (void)optional_argument();
        (void)optional_argument();
        const std::string keys = argument_plain();
        std::string joined;
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = keys.find(',', start);
            if (start > 0)
                joined += ", ";
            joined += keys.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        push_latex_text("[" + joined + "]");
    } else if (name == "bibitem") {
        const auto label = optional_argument();
        const std::string key = argument_plain();
        flush_paragraph();
        push_latex_text("[" + (label ? *label : key) + "] ");
    } else if (name == "includegraphics") {
        (void)optional_argument();
        const std::string path = trimmed(argument_plain());
        SpanStyle style = span;
        style.italic = true;
        flow::push_text_run(paragraph.inlines, "[Picture: " + path + "]", style);
    } else if (name == "caption" || name == "caption*") {
        (void)optional_argument();
        const Window caption = next_argument();
        flush_paragraph();
        paragraph.align = doc::ParaAlign::Center;
        styled(caption, [](SpanStyle& s) { s.italic = true; });
        flush_paragraph();
    } else if (name == "end" || name == "begin") {
    } else {
        return false;
    }
    return true;
}

// Environments ------------------------------------------------------------------------------------

bool is_table_filler(const LatexToken& token)
{
    if (token.kind == Kind::Text)
        return base::trim_whitespace(token.text).empty();
    return token.kind == Kind::Command
        && name_in(token.text, {"hline", "toprule", "midrule", "bottomrule", "endhead", "endfoot", "endfirsthead",
                                "endlastfoot", "noalign"});
}

std::string upper_first(std::string_view name)
{
    std::string out(name);
    if (!out.empty())
        out[0] = base::ascii_upper(out[0]);
    return out;
}

bool is_right_to_left_language(std::string_view language)
{
    language = base::trim_whitespace(language);
    for (const std::string_view name : {"arabic", "hebrew", "persian", "farsi", "urdu", "syriac", "pashto", "sindhi",
                                        "uyghur", "kurdish", "divehi"})
        if (language == name)
            return true;
    return false;
}

void Parser::handle_environment(const std::string& name)
{
    ++depth;
    const SpanStyle saved_span = span;
    const ParaKind saved_kind = default_kind;
    const std::uint8_t saved_level = default_level;
    const auto saved_alignment = alignment;
    auto restore = [&](Scope scope) {
        if (scope == Scope::Full)
            span = saved_span;
        if (scope != Scope::None) {
            default_kind = saved_kind;
            default_level = saved_level;
            alignment = saved_alignment;
        }
    };
    const bool bullet = name_in(name, {"itemize", "description", "compactitem", "list"});
    const bool numbered = name_in(name, {"enumerate", "inparaenum", "compactenum"});
    if (name == "document") {
        parse_environment_content(name);
    } else if (bullet || numbered) {
        (void)optional_argument();
        if (name == "list") {
            (void)next_argument();
            (void)next_argument();
        }
        flush_paragraph();
        list_stack.push_back(numbered);
        parse_environment_content(name);
        flush_paragraph();
        list_stack.pop_back();
    } else if (name_in(name, {"tabular", "tabular*", "tabularx", "tabulary", "array", "longtable", "longtable*",
                              "tblr", "longtblr"})) {
        table_environment(name);
    } else if (name_in(name, {"center", "centering", "flushleft", "flushright"})) {
        flush_paragraph();
        alignment = name == "flushleft" ? doc::ParaAlign::Left
            : name == "flushright"      ? doc::ParaAlign::Right
                                        : doc::ParaAlign::Center;
        parse_environment_content(name);
        flush_paragraph();
        restore(Scope::Paragraph);
    } else if (name == "otherlanguage" || name == "otherlanguage*") {
        // babel's and polyglossia's language of a stretch of paragraphs; the languages that are
        // written right to left set the paragraphs' direction as well.
        (void)optional_argument();
        const std::string language = argument_plain();
        flush_paragraph();
        const auto saved_rtl = rtl;
        if (name == "otherlanguage" && is_right_to_left_language(language))
            rtl = true;
        else if (name == "otherlanguage" && rtl)
            rtl = false;
        parse_environment_content(name);
        flush_paragraph();
        rtl = saved_rtl;
    } else if (name_in(name, {"quote", "quotation", "verse", "abstract"})) {
        flush_paragraph();
        if (name == "abstract") {
            FlowPara heading;
            heading.align = doc::ParaAlign::Center;
            SpanStyle bold;
            bold.bold = true;
            heading.inlines.push_back({FlowSpan{"Abstract", bold}});
            push_block(std::move(heading));
        }
        default_kind = ParaKind::Quote;
        default_level = 0;
        parse_environment_content(name);
        flush_paragraph();
        restore(Scope::Paragraph);
    } else if (name == "thebibliography") {
        (void)next_argument();
        flush_paragraph();
        FlowPara heading;
        heading.kind = ParaKind::Heading;
        heading.heading_level = static_cast<std::uint8_t>(heading_offset + 1);
        heading.inlines.push_back({FlowSpan{"References", SpanStyle{}}});
        push_block(std::move(heading));
        parse_environment_content(name);
        flush_paragraph();
    } else if (name_in(name, {"theorem", "lemma", "proof", "remark", "example", "corollary", "definition",
                              "proposition"})) {
        (void)optional_argument();
        flush_paragraph();
        SpanStyle label = SpanStyle{};
        if (name == "proof")
            label.italic = true;
        else
            label.bold = true;
        flow::push_text_run(paragraph.inlines, upper_first(name) + ". ", label);
        parse_environment_content(name);
        flush_paragraph();
        restore(Scope::Full);
    } else if (name_in(name, {"figure", "figure*", "table", "table*", "small", "large", "footnotesize", "minipage",
                              "subfigure", "titlepage", "multicols", "multicols*", "wrapfigure"})) {
        (void)optional_argument();
        if (name_in(name, {"minipage", "subfigure", "multicols", "multicols*"}))
            (void)next_argument();
        if (name == "wrapfigure") {
            (void)next_argument();
            (void)next_argument();
        }
        flush_paragraph();
        if (const auto size = font_size_for_name(name); size && *size > 0)
            span.size = *size;
        parse_environment_content(name);
        flush_paragraph();
        restore(Scope::Full);
    } else {
        (void)optional_argument();
        parse_environment_content(name);
        restore(Scope::Full);
    }
    --depth;
}

// A count in an argument. With `allow_sign` a "-" is read past: \multirow's negative counts, for
// rows above, are taken by their size.
std::optional<std::uint64_t> read_unsigned(std::string_view text, bool allow_sign)
{
    // Beyond this a count is no number at all, and the caller's default stands.
    constexpr std::uint64_t kMaxCount = 10'000'000'009;
    text = base::trim_whitespace(text);
    if (allow_sign && text.starts_with('-')) {
        text.remove_prefix(1);
        return base::parse_unsigned_number(text, kMaxCount, base::PlusSign::Refused);
    }
    return base::parse_unsigned_number(text, kMaxCount, base::PlusSign::Allowed);
}

struct CellStart {
    Window window;
    std::uint32_t col_span = 1;
    std::uint32_t row_span = 1;
    std::optional<doc::Rgb> background;
};

void Parser::table_environment(const std::string& name)
{
    (void)optional_argument();
    if (name_in(name, {"tabular*", "tabularx", "tabulary"}))
        (void)next_argument();
    std::string spec_text = argument_source();
    if (spec_text.size() > kMaxColumnSpec)
        spec_text.resize(base::utf8::floor_boundary(spec_text, kMaxColumnSpec));
    const ColumnSpec spec = parse_column_spec(spec_text, 0);

    // The body up to the matching end.
    const std::size_t body_start = position;
    std::size_t body_end = tokens.size();
    std::size_t level = 0;
    for (std::size_t i = body_start; i < tokens.size(); ++i) {
        if (tokens[i].kind == Kind::Begin && tokens[i].text == name) {
            ++level;
        } else if (tokens[i].kind == Kind::End && tokens[i].text == name) {
            if (level == 0) {
                body_end = i;
                break;
            }
            --level;
        }
    }
    position = std::min(body_end + 1, tokens.size());
    const Window body = tokens.subspan(body_start, body_end - body_start);
    flush_paragraph();

    // Rows and cells.
    std::vector<std::vector<Window>> rows(1);
    std::size_t cell_start = 0;
    std::size_t group = 0;
    std::size_t environment = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const LatexToken& token = body[i];
        if (rows.size() > kMaxTableRows) {
            break;
        }
        switch (token.kind) {
        case Kind::BeginGroup:
            ++group;
            break;
        case Kind::EndGroup:
            group = group > 0 ? group - 1 : 0;
            break;
        case Kind::Begin:
            ++environment;
            break;
        case Kind::End:
            environment = environment > 0 ? environment - 1 : 0;
            break;
        default:
            break;
        }
        if (group != 0 || environment != 0)
            continue;
        if (is_command(token, "\\") || is_command(token, "tabularnewline")) {
            rows.back().push_back(body.subspan(cell_start, i - cell_start));
            cell_start = i + 1;
            rows.emplace_back();
        } else if (token.kind == Kind::AlignTab) {
            rows.back().push_back(body.subspan(cell_start, i - cell_start));
            cell_start = i + 1;
        }
    }
    rows.back().push_back(body.subspan(std::min(cell_start, body.size())));

    flow::FlowTable table;
    std::vector<std::uint32_t> covering;
    std::size_t widest = 0;
    for (const auto& row_cells : rows) {
        flow::FlowRow row;
        std::size_t column = 0;
        for (Window cell_tokens : row_cells) {
            // Cleaning: fillers and rule commands with their trim specifications at the start.
            std::size_t first = 0;
            while (first < cell_tokens.size()) {
                const LatexToken& token = cell_tokens[first];
                if (is_table_filler(token)) {
                    ++first;
                    continue;
                }
                if (token.kind == Kind::Command && name_in(token.text, {"addlinespace", "cmidrule", "cline"})) {
                    ++first;
                    while (first < cell_tokens.size()) {
                        const LatexToken& next = cell_tokens[first];
                        if (is_blank_text(next) || (next.kind == Kind::Text && (next.text.starts_with('(') || next.text.starts_with('[')))) {
                            ++first;
                        } else if (next.kind == Kind::BeginGroup) {
                            while (first < cell_tokens.size() && cell_tokens[first].kind != Kind::EndGroup)
                                ++first;
                            if (first < cell_tokens.size())
                                ++first;
                        } else {
                            break;
                        }
                    }
                    continue;
                }
                break;
            }
            std::size_t last = cell_tokens.size();
            while (last > first && is_table_filler(cell_tokens[last - 1]))
                --last;
            Parser cell;
            cell.depth = depth + 1;
            cell.tokens = cell_tokens.subspan(first, last - first);
            CellStart start{cell.tokens};
            while (true) {
                cell.skip_blank();
                if (cell.position >= cell.tokens.size() || cell.tokens[cell.position].kind != Kind::Command)
                    break;
                const std::string& command = cell.tokens[cell.position].text;
                if (command == "cellcolor") {
                    ++cell.position;
                    const auto model = cell.optional_argument();
                    start.background = parse_latex_colour(model, cell.argument_plain());
                } else if (command == "multicolumn") {
                    ++cell.position;
                    const auto n = read_unsigned(cell.argument_plain(), false);
                    start.col_span = std::clamp<std::uint32_t>(n ? static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, kMaxColSpan)) : 1, 1, kMaxColSpan);
                    (void)cell.next_argument();
                    start.window = cell.next_argument();
                    cell.tokens = start.window;
                    cell.position = 0;
                } else if (command == "multirow" || command == "multirow*") {
                    ++cell.position;
                    (void)cell.optional_argument();
                    const auto n = read_unsigned(cell.argument_plain(), true);
                    start.row_span = std::clamp<std::uint32_t>(n ? static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, kMaxRowSpan)) : 1, 1, kMaxRowSpan);
                    (void)cell.optional_argument();
                    (void)cell.next_argument();
                    (void)cell.optional_argument();
                    start.window = cell.next_argument();
                    cell.tokens = start.window;
                    cell.position = 0;
                } else {
                    break;
                }
            }
            flow::FlowCell out;
            out.col_span = start.col_span;
            out.row_span = start.row_span;
            out.shading = start.background;
            if (column < covering.size() && covering[column] > 0) {
                out.merged = true;
            } else {
                if (depth < kMaxCellTableDepth) {
                    cell.pending_text.reset();
                    cell.parse_blocks(std::nullopt);
                    cell.finish_parse();
                    out.blocks = std::move(cell.blocks);
                }
                if (out.row_span > 1) {
                    if (covering.size() < column + out.col_span)
                        covering.resize(column + out.col_span, 0);
                    for (std::size_t k = column; k < column + out.col_span; ++k)
                        covering[k] = out.row_span;
                }
            }
            column += out.col_span;
            row.cells.push_back(std::move(out));
        }
        for (auto& counter : covering)
            counter = counter > 0 ? counter - 1 : 0;
        bool survives = row.cells.size() >= 2;
        for (const auto& cell : row.cells)
            survives = survives || !cell.blocks.empty() || cell.merged;
        if (!survives)
            continue;
        widest = std::max(widest, column);
        table.rows.push_back(std::move(row));
    }
    if (table.rows.empty())
        return;
    if (!spec.widths.empty() && std::min<std::size_t>(spec.columns, kMaxSpecWidths) == spec.widths.size()
        && spec.widths.size() == widest)
        table.widths = spec.widths;
    blocks.emplace_back(std::move(table));
}

}

// Public entry points -----------------------------------------------------------------------------

std::vector<LatexToken> tokenize_latex(std::string_view text) { return Tokenizer(text).run(); }

std::string tokens_to_plain_text(std::span<const LatexToken> tokens)
{
    std::string out;
    for (const LatexToken& token : tokens) {
        switch (token.kind) {
        case Kind::Text:
        case Kind::Math:
        case Kind::Verb:
            out += token.text;
            break;
        case Kind::Command:
            if (const auto symbol = text_symbol(token.text))
                out += *symbol;
            else if (token.text == "\\")
                out += ' ';
            else
                out += '\\' + token.text;
            break;
        case Kind::Tie:
            out += ' ';
            break;
        default:
            break;
        }
    }
    return trimmed(out);
}

ColumnSpec parse_column_spec(std::string_view spec, std::size_t depth)
{
    const std::u32string chars = [&] {
        std::u32string out;
        for (std::size_t i = 0; i < spec.size();) {
            const auto d = base::utf8::decode(spec, i);
            out.push_back(d.scalar);
            i += d.length;
        }
        return out;
    }();
    const auto partners = match_brackets(chars, '{', '}');
    auto group_text = [&](std::size_t open) -> std::optional<std::pair<std::string, std::size_t>> {
        if (open >= chars.size() || chars[open] != '{' || !partners[open])
            return std::nullopt;
        std::string text;
        for (std::size_t k = open + 1; k < *partners[open]; ++k)
            base::utf8::append(text, chars[k]);
        return std::pair{std::move(text), *partners[open] + 1};
    };
    ColumnSpec result;
    bool widths_dropped = false;
    for (std::size_t i = 0; i < chars.size();) {
        const char32_t c = chars[i];
        if (c == '!' || c == '<' || c == '>' || c == '@') {
            if (const auto group = group_text(i + 1)) {
                i = group->second;
                continue;
            }
            ++i;
            continue;
        }
        if (c == '*') {
            const auto count = group_text(i + 1);
            const auto inner = count ? group_text(count->second) : std::nullopt;
            if (!count || !inner) {
                ++i;
                continue;
            }
            const auto n_read = read_unsigned(count->first, false);
            const std::size_t n = std::min<std::size_t>(n_read ? *n_read : 1, kMaxSpecRepeat);
            if (depth >= kMaxLatexDepth) {
                widths_dropped = true;
            } else {
                const ColumnSpec sub = parse_column_spec(inner->first, depth + 1);
                result.columns = sub.columns > 0 && n > (SIZE_MAX - result.columns) / sub.columns
                    ? SIZE_MAX
                    : result.columns + n * sub.columns;
                if (sub.widths.size() == sub.columns && sub.columns > 0) {
                    for (std::size_t k = 0; k < n; ++k)
                        for (const float w : sub.widths)
                            if (result.widths.size() < kMaxSpecWidths)
                                result.widths.push_back(w);
                } else {
                    widths_dropped = true;
                }
            }
            i = inner->second;
            continue;
        }
        if (c == 'p' || c == 'm' || c == 'b') {
            ++result.columns;
            const auto group = group_text(i + 1);
            if (!group) {
                widths_dropped = true;
                ++i;
                continue;
            }
            if (const auto length = parse_tex_length(group->first)) {
                if (result.widths.size() < kMaxSpecWidths)
                    result.widths.push_back(*length + 12);
            } else {
                widths_dropped = true;
            }
            i = group->second;
            continue;
        }
        if (std::u32string_view(U"lcrLCRJSX").find(c) != std::u32string_view::npos) {
            ++result.columns;
            widths_dropped = true;
        }
        ++i;
    }
    if (widths_dropped || result.widths.size() != result.columns)
        result.widths.clear();
    return result;
}

flow::FlowDoc parse_latex_document(std::string_view text)
{
    const std::vector<LatexToken> tokens = tokenize_latex(text);
    std::size_t body_start = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Kind::Begin && tokens[i].text == "document") {
            body_start = i + 1;
            break;
        }
    }
    Parser parser;
    if (body_start > 0) {
        Parser preamble;
        preamble.tokens = Window(tokens).subspan(0, body_start - 1);
        // argument_as_text is a member; the preamble parser reads its own arguments.
        while (preamble.position < preamble.tokens.size()) {
            const LatexToken& token = preamble.tokens[preamble.position++];
            if (is_command(token, "title"))
                parser.title = preamble.argument_as_text();
            else if (is_command(token, "author"))
                parser.author = preamble.argument_as_text();
        }
    }
    const Window body = Window(tokens).subspan(body_start);
    bool has_part = false;
    bool has_chapter = false;
    for (const LatexToken& token : body) {
        has_part = has_part || is_command(token, "part") || is_command(token, "part*");
        has_chapter = has_chapter || is_command(token, "chapter") || is_command(token, "chapter*");
    }
    parser.heading_offset = static_cast<std::uint8_t>(has_part + has_chapter);
    parser.tokens = body;
    parser.parse_blocks("document");
    parser.finish_parse();
    flow::FlowDoc doc;
    doc.blocks = std::move(parser.blocks);
    doc.title = std::move(parser.title);
    doc.author = std::move(parser.author);
    return doc;
}

doc::Document read_latex(std::span<const std::uint8_t> bytes)
{
    const std::string text = decode_text_bytes(bytes.subspan(0, std::min(bytes.size(), kMaxLatexInput)));
    // US Letter with one-inch margins, which is also what the article class sets on it.
    const doc::SectionProps section;
    doc::Document document = flow::blocks_to_document(parse_latex_document(text), section);
    doc::normalize_document(document);
    return document;
}

}
