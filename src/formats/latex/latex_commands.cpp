/*
 * Carries out one LaTeX command met in running text, by changing the Parser's state or by adding
 * text and blocks to the document. handle_command offers the name to a chain of lookups, and the
 * first that knows it wins; the last resort is a warning. Arguments are taken from the token list
 * at the shared `position`, so each branch has to read them in the order LaTeX writes them, even
 * those it throws away. Inline content goes into the open `paragraph`, while commands that make a
 * block call flush_paragraph first, so that earlier text keeps its place and its own settings.
 */
#include "formats/latex/latex_reader_internal.h"

#include "doc/props/bounds.h"
#include "formats/import_warnings.h"
#include "formats/latex/latex_tables.h"
#include "formats/latex/latex_text.h"

namespace calvera::formats::latex::latex_reader_detail {

namespace {

// Counted from zero, so an item in the ninth nested list gets level 8, and so does one nested
// deeper.
constexpr std::uint8_t kMaxItemLevel = 8;

}

// Commands ----------------------------------------------------------------------------------------

void Parser::handle_command(const std::string& name)
{
    // The names tested inside this block get there because text_symbol returns a value for them;
    // without one they would fall through to the lookups below. An empty value writes nothing, yet
    // the command still counts as handled.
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
    // A size that is not above zero means no size of its own: the span's size is cleared instead
    // of set.
    if (const auto size = font_size_for_name(name)) {
        if (*size > 0)
            span.size = *size;
        else
            span.size.reset();
        return;
    }
    // Asked before the ignorable names, so a name known to both is carried out and not skipped.
    if (handle_named_command(name))
        return;
    if (is_ignorable_command(name)) {
        skip_command_arguments(name);
        return;
    }
    // Just an optional bracket argument is taken after an unknown command. Brace groups stay in
    // the token list and are read as ordinary text, so the words inside them are kept.
    warn_dropped_command(name);
    (void)optional_argument();
}

void Parser::warn_dropped_command(std::string_view name)
{
    // The flag is reached through a pointer: once it is set, further unknown commands stay silent.
    // With a null pointer there is no such memory, and each call goes on to import_warning.
    if (warned_dropped && *warned_dropped)
        return;
    if (warned_dropped)
        *warned_dropped = true;
    // A command's name is letters the file chose; a long one is cut so the line stays a line.
    constexpr std::size_t kMaxNameBytes = 40;
    // substr stops at the end of a shorter name, so the size comparison below tells whether
    // anything was cut: a name of 50 bytes shows 40 and an ellipsis, one of 12 is shown whole.
    const std::string_view shown = name.substr(0, kMaxNameBytes);
    import_warning("latex: commands the reader does not know are dropped, and what they take is read as text "
                   "(the first: \\" +
                   std::string(shown) + (shown.size() < name.size() ? "…" : "") + ")");
}

// Puts the mark on the first character of what follows, be it a bare text token or an argument,
// and writes the result through push_latex_text.
void Parser::accent(char32_t mark)
{
    std::string base_text;
    std::string rest;
    skip_blank();
    if (position < tokens.size() && tokens[position].kind == Kind::Text) {
        base_text = tokens[position].text;
        ++position;
        if (!base_text.empty()) {
            // The token may hold a whole word, of which the accent takes just the first character.
            // For an acute accent before "etude", "e" is composed here and "tude" is put in
            // pending_text, behind whatever already waits there.
            const auto d = base::utf8::decode(base_text, 0);
            if (d.length < base_text.size())
                pending_text = pending_text.value_or("") + base_text.substr(d.length);
            base_text.resize(d.length);
        }
    } else {
        // A braced argument belongs to the command as a whole, so its remaining characters are
        // written right after the accented one and do not go through pending_text.
        base_text = tokens_to_plain_text(next_argument());
        if (!base_text.empty()) {
            const auto d = base::utf8::decode(base_text, 0);
            rest = base_text.substr(d.length);
            base_text.resize(d.length);
        }
    }
    std::string out;
    // With nothing to carry the accent, as in an empty group, the mark is written by itself.
    // Decoding the empty string is avoided this way.
    if (base_text.empty())
        base::utf8::append(out, mark);
    else
        out = compose_accent(base::utf8::decode(base_text, 0).scalar, mark);
    push_latex_text(out + rest);
}

void Parser::list_item()
{
    // Closes the item before this one; the list settings below then apply to the new, empty
    // paragraph. Outside a list the stack is empty and the paragraph stays an ordinary one.
    flush_paragraph();
    if (!list_stack.empty()) {
        paragraph.list = list_stack.back() ? ListKind::Ordered : ListKind::Bullet;
        // The outermost list has one entry on the stack and so gives level 0. The clamp is done
        // before the cast, so a very deep stack cannot wrap round in eight bits.
        paragraph.list_level = static_cast<std::uint8_t>(std::min<std::size_t>(list_stack.size() - 1, kMaxItemLevel));
    }
    // An item's own label, as in a description list, becomes bold text and a space in front of the
    // item's content. The style is a copy, so the text after the label is not bold.
    if (const auto label = optional_argument()) {
        SpanStyle style = span;
        style.bold = true;
        flow::push_text_run(paragraph.inlines, trimmed(*label) + " ", style);
    }
}

void Parser::parse_heading(int level)
{
    // Callers add heading_offset to the level, which can lead past the last one: a subparagraph at
    // offset 2 asks for 7 and gets 6.
    level = std::clamp(level, 1, 6);
    (void)optional_argument();
    const Window title_tokens = next_argument();
    flush_paragraph();
    // Set after the flush, or text collected before the command would turn into a heading itself.
    // The second flush closes the heading, so the text after it starts a new paragraph.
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
    // A definition may name its command without braces. That name has to be stepped over here, or
    // it would be run as a command when the reader gets to it; `let` takes two such names.
    if (name_in(name, {"newcommand", "renewcommand", "providecommand", "newcommand*", "renewcommand*",
                       "providecommand*", "def", "let"})) {
        const int names = name == "let" ? 2 : 1;
        for (int i = 0; i < names; ++i) {
            skip_blank();
            if (position < tokens.size() && tokens[position].kind == Kind::Command)
                ++position;
        }
        // The parameter text of `def`, such as #1#2, stands bare between the name and the body, so
        // text tokens are passed up to the next token of another kind.
        if (name == "def")
            while (position < tokens.size() && tokens[position].kind == Kind::Text)
                ++position;
    }
    // Takes any mix of brace and bracket groups. When the next token is no argument, `position`
    // goes back to where it was before the blanks, so a space between the command and the
    // following word is kept.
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
            // Text left in pending_text followed the closing bracket directly, so the arguments
            // have ended.
            if (pending_text)
                return;
            continue;
        }
        position = before;
        return;
    }
}

namespace {

std::optional<float> parse_font_size(std::string_view text)
{
    // A length with a unit is tried first, then a bare number, which \fontsize also accepts.
    if (const auto length = parse_tex_length(text))
        return length;
    const std::string number = trimmed(text);
    if (number.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // strtod stops at the first character it cannot use. Unless that is the end of the string, the
    // text is no plain number, and "12abc" is refused instead of being read as 12.
    if (end != number.c_str() + number.size())
        return std::nullopt;
    return static_cast<float>(value);
}

}

// Returns false just for a name it does not know. An empty branch, such as the one for sc and rm,
// still returns true, which keeps the command from being reported as dropped.
bool Parser::handle_named_command(const std::string& name)
{
    auto heading = [&](int level) { parse_heading(level); };
    // Moves sectioning down below a chapter level. At offset 0 a section is level 1; at offset 1 a
    // chapter is level 1, a section 2 and a subsection 3.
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
        // A forced line break stays inside the paragraph, unlike `par`, which ends it.
        push_latex_text("\n");
    } else if (name_in(name, {"newpage", "clearpage", "cleardoublepage", "pagebreak", "eject"})) {
        (void)optional_argument();
        flush_paragraph();
        // Set once the paragraph before the break is closed, so the request is left for what comes
        // after it.
        page_break_pending = true;
    } else if (name == "hrule" || name == "hrulefill") {
        (void)optional_argument();
        rule_paragraph();
    } else if (name == "rule") {
        (void)optional_argument();
        // The width is looked at as source, since a command such as \linewidth has no text of its
        // own. A rule as wide as the line becomes a rule paragraph; others, such as a strut of
        // width 0pt, leave nothing.
        const std::string width = argument_source();
        (void)next_argument();
        if (width.find("linewidth") != std::string::npos || width.find("textwidth") != std::string::npos
            || width.find("columnwidth") != std::string::npos)
            rule_paragraph();
    } else if (name == "title") {
        // Title and author are just remembered here; `maketitle` writes them, and skips the one
        // that is empty.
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
        // These switches change the running `span`, so they hold for the text that follows until
        // something sets it back. Commands such as `textbf` use styled_next instead and touch just
        // their argument.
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
        // The comparisons also refuse NaN and infinity, which strtod accepts as numbers. A refused
        // size clears the setting instead of leaving the previous one.
        if (size && *size >= doc::kMinFontSize && *size <= doc::kMaxFontSize)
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
        // Emphasis toggles, so emphasised words inside italic text come out upright.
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
            // The link is carried over because it is a target and not a look: plain text inside a
            // link still leads there.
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
        // The model is read in its own statement above, since it stands before the colour in the
        // source. An unreadable colour leaves the style alone, but the text is still kept.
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
        // The note is set in the running text: a word with the footnote "see below" reads "word
        // (see below)".
        push_latex_text(" (");
        styled_next([](SpanStyle&) {});
        push_latex_text(")");
    } else if (name == "multicolumn" || name == "multirow") {
        (void)next_argument();
        (void)optional_argument();
        (void)next_argument();
        // The count and the column format or width have been read off, so just the cell's content
        // remains.
        styled_next([](SpanStyle&) {});
    } else if (name == "href") {
        const std::string target = argument_plain();
        styled_next([&](SpanStyle& s) { s.link = target; });
    } else if (name == "url" || name == "nolinkurl") {
        const std::string text = argument_plain();
        SpanStyle style = span;
        if (name == "url")
            style.link = text;
        // An address goes in through push_text_run as it stands, without the handling
        // push_latex_text gives to LaTeX text.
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
        // No numbers are worked out for references. The key itself is shown and links to "#" plus
        // the key, which matches the anchor `label` pushes for the same key.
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
            // `start` is 0 just for the first key, so a separator goes before each later one:
            // "a,b" becomes "[a, b]".
            if (start > 0)
                joined += ", ";
            joined += keys.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        push_latex_text("[" + joined + "]");
    } else if (name == "bibitem") {
        // Both arguments are read before the flush; the label, when given, is shown in place of
        // the key.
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
        // Set after the flush, so the text before the caption is not centred with it.
        paragraph.align = doc::ParaAlign::Center;
        styled(caption, [](SpanStyle& s) { s.italic = true; });
        flush_paragraph();
    } else if (name == "end" || name == "begin") {
    } else {
        return false;
    }
    return true;
}

}
