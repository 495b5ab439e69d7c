/*
 * Reads an environment from its \begin to its \end, setting up the Parser's state for the body
 * according to the name. The body goes through parse_environment_content, with tables left to
 * table_environment, and environments inside it are handled the same way. State that the body may
 * change is saved in locals and put back afterwards. Block environments flush on both sides of the
 * body, so that paragraphs outside never pick up settings from inside.
 */
#include "formats/latex/latex_reader_internal.h"

namespace calvera::formats::latex::latex_reader_detail {

namespace {

// Makes the printed label from the environment's name, "lemma" to "Lemma". Just an ASCII first
// letter is changed, and an empty name is left alone.
std::string upper_first(std::string_view name)
{
    std::string out(name);
    if (!out.empty())
        out[0] = base::ascii_upper(out[0]);
    return out;
}

bool is_right_to_left_language(std::string_view language)
{
    // Blanks around the name are ignored, but the comparison is exact, so a capitalised name does
    // not match.
    language = base::trim_whitespace(language);
    for (const std::string_view name : {"arabic", "hebrew", "persian", "farsi", "urdu", "syriac", "pashto", "sindhi",
                                        "uyghur", "kurdish", "divehi"})
        if (language == name)
            return true;
    return false;
}

}

void Parser::handle_environment(const std::string& name)
{
    // Paired with the decrement at the end; a return added between the two would leave the count
    // too high.
    ++depth;
    const SpanStyle saved_span = span;
    const ParaKind saved_kind = default_kind;
    const std::uint8_t saved_level = default_level;
    const auto saved_alignment = alignment;
    // Full puts back the text style and the paragraph defaults, Paragraph just the defaults, and
    // None nothing.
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
        // No paragraph is open while list_stack changes: the text before the list is closed before
        // the push, and the last item before the pop.
        flush_paragraph();
        // The stored flag is what list_item reads to choose between a number and a bullet.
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
        // The starred form leaves the direction alone. The plain form also switches back to left
        // to right when such a language is nested in a right-to-left one.
        if (name == "otherlanguage" && is_right_to_left_language(language))
            rtl = true;
        else if (name == "otherlanguage" && rtl)
            rtl = false;
        parse_environment_content(name);
        flush_paragraph();
        // Put back after the flush, so the last paragraph is still closed under the inner
        // direction.
        rtl = saved_rtl;
    } else if (name_in(name, {"quote", "quotation", "verse", "abstract"})) {
        flush_paragraph();
        if (name == "abstract") {
            FlowPara heading;
            // The abstract's heading is a centred bold paragraph and not a Heading, and it is
            // pushed before the quote default is set.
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
        // The same level as a section: 1 at offset 0, 3 at offset 2.
        heading.heading_level = static_cast<std::uint8_t>(heading_offset + 1);
        heading.inlines.push_back({FlowSpan{"References", SpanStyle{}}});
        push_block(std::move(heading));
        parse_environment_content(name);
        flush_paragraph();
    } else if (name_in(name, {"theorem", "lemma", "proof", "remark", "example", "corollary", "definition",
                              "proposition"})) {
        (void)optional_argument();
        flush_paragraph();
        // Starts from an empty style, so the label does not take on colour or size from the text
        // around it.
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
        // These have a required argument, such as a width or a column count, which would show up
        // as text if it were not read here.
        if (name_in(name, {"minipage", "subfigure", "multicols", "multicols*"}))
            (void)next_argument();
        if (name == "wrapfigure") {
            (void)next_argument();
            (void)next_argument();
        }
        flush_paragraph();
        // Takes effect for names that font_size_for_name also knows as sizes; the Full restore
        // below ends it with the environment.
        if (const auto size = font_size_for_name(name); size && *size > 0)
            span.size = *size;
        parse_environment_content(name);
        flush_paragraph();
        restore(Scope::Full);
    } else {
        (void)optional_argument();
        // An unknown environment is read in place with no flush, so its text can run on in the
        // paragraph around it.
        parse_environment_content(name);
        restore(Scope::Full);
    }
    --depth;
}

}
