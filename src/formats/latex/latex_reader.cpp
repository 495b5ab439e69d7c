/*
 * Turns LaTeX source into a document: the bytes are decoded and tokenized, a Parser walks the
 * tokens and builds flow blocks, and the blocks become a doc::Document. The Parser reads a window
 * of tokens through a position and gathers inlines in one open paragraph, which flush_paragraph
 * closes into a block. Groups and styled arguments are parsed by swapping in a smaller window,
 * while the open paragraph and the blocks stay shared. Text cut off behind an argument or option
 * waits in m_argument_rest or pending_text until parse_blocks emits it. At kMaxLatexDepth, groups
 * and styled arguments fall back to plain text.
 */
#include "formats/latex/latex_reader.h"

#include "doc/construct.h"
#include "formats/flow/builder.h"
#include "formats/latex/latex_math.h"
#include "formats/latex/latex_reader_internal.h"
#include "formats/latex/latex_text.h"
#include "formats/text_decode.h"

#include <utility>

namespace calvera::formats::latex {

namespace latex_reader_detail {

namespace {

// Text pushes scan backwards over trailing bookmarks, so this cap also keeps that scan short.
constexpr std::size_t kMaxAnchorsInRow = 64;

}

void Parser::push_latex_text(std::string_view text)
{
    // Stays true when the paragraph is empty or holds only bookmarks, so a paragraph does not
    // start with spaces. Bookmarks are looked through because they show no text: "a ", an anchor
    // and " b" still give a single space.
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
    // Only plain spaces go. A no-break space from a tie is kept, even next to another space.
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
    // Pieces are joined in pending_text before this runs, so a ligature split across two pieces is
    // still recognized.
    const std::string text = apply_text_ligatures(*pending_text);
    pending_text.reset();
    push_latex_text(text);
}

// Anchors beyond the cap are dropped silently. Any other inline in between starts the count again.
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
    // The open paragraph is replaced by a fresh one first, so the next text starts clean even when
    // this one is dropped below.
    FlowPara para = std::exchange(paragraph, FlowPara{});
    flow::trim_para_edges(para, U" \t\r\n", U" \t\r\n");
    // Any inline that is not text counts as content, so a paragraph holding just an anchor or an
    // equation is kept.
    bool has_content = false;
    for (const auto& run : para.inlines) {
        const auto* text = std::get_if<FlowSpan>(&run.value);
        has_content = has_content || !text || !text->text.empty();
    }
    // An empty list item still makes a block. Returning here leaves page_break_pending set, so the
    // break moves on to the next paragraph that is kept.
    if (!has_content && para.list == ListKind::None)
        return;
    // The surrounding defaults fill in only what the paragraph has not set itself; a kind other
    // than Normal keeps its own heading level.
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

// Returns the tokens of one argument and moves past it: a single command without its own
// arguments, one bare word, or the inside of a group without its braces. For any other token, or
// at the end, the window is empty and that token stays unread.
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
        // A token that is exactly one word is returned in place, with no copy.
        if (space == std::string_view::npos && text.size() == token.text.size())
            return tokens.subspan(position - 1, 1);
        // The returned window points at this element, so m_synthetic must keep its elements in
        // place when nested parsing adds more.
        m_synthetic.push_back({Kind::Text, std::string(text.substr(0, space)), false});
        // For "word more" the argument is "word" and " more" is kept here, to be emitted by
        // parse_blocks once the command is done.
        if (space != std::string_view::npos)
            m_argument_rest += text.substr(space);
        return {&m_synthetic.back(), 1};
    }
    if (token.kind == Kind::BeginGroup) {
        const std::size_t start = position + 1;
        // Counts inner groups still open. In {a{b}c} the first closing brace lowers the level from
        // 1 to 0, and the second, met at 0, ends the argument.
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
        // An unclosed group takes everything up to the end of the window.
        position = tokens.size();
        return tokens.subspan(start);
    }
    return {};
}

// Returns the bracketed option rebuilt as source text, or nullopt with the position restored, so
// that skipped blanks are not lost. The first ] found in a text token closes it.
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
        // With "[a]b" the value is "a" and "b" goes to pending_text. A rest of only white space is
        // dropped.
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
            // Advances before take_text, because both the return and the continue bypass the
            // increment at the bottom of the loop.
            ++position;
            if (take_text(token.text))
                return value;
            continue;
        // An unclosed option ends at the paragraph break, which is left unread so that it still
        // ends the paragraph.
        case Kind::ParBreak:
            return value;
        default:
            break;
        }
        ++position;
    }
    return value;
}

// Writes the next argument back as LaTeX source, for callers that need the markup rather than its
// text.
std::string Parser::argument_source()
{
    std::string out;
    for (const LatexToken& token : next_argument()) {
        switch (token.kind) {
        case Kind::Command: {
            out += '\\';
            out += token.text;
            // A command made of letters needs a space after it, or the following text would join
            // its name: alpha before "x" must not become \alphax. A symbol command such as \% ends
            // by itself.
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

// Parses the argument in a separate Parser, so its paragraphs and styles do not reach this one.
// Paragraphs are joined with a space, and other blocks add nothing. At the depth limit the result
// is empty, but the argument has already been consumed.
std::string Parser::argument_as_text()
{
    const Window argument = next_argument();
    if (depth >= kMaxLatexDepth)
        return {};
    Parser inner;
    inner.depth = depth + 1;
    inner.warned_dropped = warned_dropped;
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

// Parses a window in place, writing into the same paragraph and blocks. Callers check the depth
// limit first and restore the style themselves.
void Parser::parse_window(Window window)
{
    const Window saved_tokens = tokens;
    const std::size_t saved_position = position;
    // The caller's leftover text is set aside, or the inner parse_blocks would emit it too early.
    // In "\textbf word more", " more" must wait until "word" is out and the bold style has been
    // undone.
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
    // The change is applied on top of the current style, so nested styles add up, and the copy
    // brings the outer style back afterwards.
    const SpanStyle saved = span;
    change(span);
    parse_window(argument);
    span = saved;
}

// Handles tokens up to the matching End, which is consumed, or to the end of the window if there
// is none. The last paragraph is left open, so text after an environment or group can continue it.
void Parser::parse_blocks(std::optional<std::string_view> end_name)
{
    // Text left over from an option stands before the tokens about to be read, so it goes out
    // first.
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
        // parse_blocks has already stepped past the opening brace; next_argument needs to see it
        // to find the partner.
        --position;
        const Window group = next_argument();
        if (depth >= kMaxLatexDepth) {
            push_latex_text(tokens_to_plain_text(group));
            return;
        }
        // Changes to the style, default kind, level and alignment made inside the group end with
        // it.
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
    // Closers without a partner at this level are skipped.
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
        // An empty equation adds nothing, and a display one then does not split the paragraph
        // either.
        if (linear.empty())
            return;
        if (!token.display) {
            paragraph.inlines.push_back({FlowInline::Equation{std::move(linear), false}});
            return;
        }
        // A display equation gets a paragraph of its own: the text before it is closed first, and
        // the second flush closes the equation.
        flush_paragraph();
        paragraph.inlines.push_back({FlowInline::Equation{std::move(linear), true}});
        flush_paragraph();
        return;
    }
    case Kind::VerbatimEnv: {
        flush_paragraph();
        std::string_view body = token.text;
        // Drops one line break at each end, those next to the begin and end commands. Further
        // blank lines belong to the code.
        if (body.starts_with('\n'))
            body.remove_prefix(1);
        if (body.ends_with('\n'))
            body.remove_suffix(1);
        if (body.empty())
            return;
        std::size_t start = 0;
        // The comparison includes the end so that a last empty line counts: "a\n" gives "a" and
        // "". An empty body has already returned, since it would give one blank code paragraph.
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
        // Bypasses push_latex_text, so leading spaces and ligature characters stay as typed.
        flow::push_text_run(paragraph.inlines, token.text, style);
        return;
    }
    case Kind::Begin:
        // At the limit only the Begin token is skipped; the environment's content is then read as
        // part of the surrounding text.
        if (depth < kMaxLatexDepth)
            handle_environment(token.text);
        return;
    }
}

}

using latex_reader_detail::Kind;
using latex_reader_detail::Parser;
using latex_reader_detail::Window;
using latex_reader_detail::is_command;

flow::FlowDoc parse_latex_document(std::string_view text)
{
    const std::vector<LatexToken> tokens = tokenize_latex(text);
    // Zero means no document environment was found, and then the whole input is the body. A match
    // at index 0 gives 1 and an empty preamble.
    std::size_t body_start = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Kind::Begin && tokens[i].text == "document") {
            body_start = i + 1;
            break;
        }
    }
    Parser parser;
    bool warned_dropped = false;
    parser.warned_dropped = &warned_dropped;
    if (body_start > 0) {
        Parser preamble;
        preamble.warned_dropped = &warned_dropped;
        preamble.tokens = Window(tokens).subspan(0, body_start - 1);
        // argument_as_text is a member; the preamble parser reads its own arguments.
        while (preamble.position < preamble.tokens.size()) {
            const LatexToken& token = preamble.tokens[preamble.position++];
            // Only the title and author are taken from the preamble; a later one replaces an
            // earlier one.
            if (is_command(token, "title"))
                parser.title = preamble.argument_as_text();
            else if (is_command(token, "author"))
                parser.author = preamble.argument_as_text();
        }
    }
    const Window body = Window(tokens).subspan(body_start);
    // The whole body is scanned before parsing, so the offset is fixed from the first token on: 0
    // with neither kind, 1 with chapters only, 2 with parts and chapters.
    bool has_part = false;
    bool has_chapter = false;
    for (const LatexToken& token : body) {
        has_part = has_part || is_command(token, "part") || is_command(token, "part*");
        has_chapter = has_chapter || is_command(token, "chapter") || is_command(token, "chapter*");
    }
    parser.heading_offset = static_cast<std::uint8_t>(has_part + has_chapter);
    parser.tokens = body;
    // Stops at the end of the document environment, so whatever follows it is ignored.
    parser.parse_blocks("document");
    // Has to run before the blocks are taken, because parse_blocks can return with a paragraph
    // still open.
    parser.finish_parse();
    flow::FlowDoc doc;
    doc.blocks = std::move(parser.blocks);
    doc.title = std::move(parser.title);
    doc.author = std::move(parser.author);
    return doc;
}

doc::Document read_latex(std::span<const std::uint8_t> bytes)
{
    // Input beyond kMaxLatexInput bytes is cut off before decoding, without an error.
    const std::string text = decode_text_bytes(bytes.subspan(0, std::min(bytes.size(), kMaxLatexInput)));
    // US Letter with one-inch margins, which is also what the article class sets on it.
    const doc::SectionProps section;
    doc::Document document = flow::blocks_to_document(parse_latex_document(text), section);
    doc::normalize_document(document);
    return document;
}

}
