// Insert › Cover Page: a title, a subtitle, the author and today's date spaced down one page in
// front of the document, closed by a page break.

#include "engine/cmd/mailings/mailings.h"

#include "base/try.h"
#include "doc/block.h"
#include "doc/paragraph.h"
#include "engine/cmd/fields/fields.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <array>

namespace calvera::engine {

namespace {

constexpr doc::Rgb kAccent{0x15, 0x60, 0x82};
constexpr float kTitleSize = 44;
constexpr std::size_t kSpaceAbove = 8;
constexpr std::size_t kSpaceBelow = 14;

// The spacers take no paragraph spacing of their own: with the spacing of today's default styles
// (12 pt text, 8 pt after every paragraph) twenty-two spacers push the author and the date, and
// with them the page break, onto a second page, and the document would start on the third.
void add_empty(doc::BlockList& blocks, std::size_t count)
{
    doc::ParaProps spacer;
    spacer.spaceBefore = 0;
    spacer.spaceAfter = 0;
    for (std::size_t i = 0; i < count; ++i) {
        doc::Paragraph paragraph = doc::new_paragraph();
        paragraph.edit().set_props(spacer);
        blocks.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    }
}

doc::SharedBlock text_block(std::string_view text, const doc::CharProps& props, const doc::ParaProps& para)
{
    doc::Paragraph paragraph = doc::paragraph_from_text(text, props);
    paragraph.edit().set_props(para);
    return doc::share_block(doc::Block(std::move(paragraph)));
}

[[nodiscard]] Result<json::Value> insert_cover_page(Session& session, const json::Value& params)
{
    const std::string_view title = param_str(params, "title").value_or("Document Title");
    const std::string_view subtitle = param_str(params, "subtitle").value_or("Document subtitle");
    const std::string author(param_str(params, "author").value_or(session.author));

    doc::BlockList blocks;
    add_empty(blocks, kSpaceAbove);
    doc::ParaProps title_para;
    title_para.style = "Title";
    doc::Borders rule;
    rule.bottom = doc::Border{doc::BorderStyle::Single, 2, kAccent, 6};
    title_para.borders = base::Box<doc::Borders>(rule);
    doc::CharProps title_chars;
    title_chars.size = kTitleSize;
    title_chars.color = doc::Color::rgb(kAccent);
    blocks.push_back(text_block(title, title_chars, title_para));
    doc::ParaProps subtitle_para;
    subtitle_para.style = "Subtitle";
    blocks.push_back(text_block(subtitle, {}, subtitle_para));
    add_empty(blocks, kSpaceBelow);
    doc::CharProps author_chars;
    author_chars.bold = true;
    author_chars.color = doc::Color::rgb(kAccent);
    blocks.push_back(text_block(author, author_chars, {}));
    doc::Paragraph date = doc::paragraph_from_text(format_current_date("MMMM d, yyyy"), {});
    const std::uint64_t end = date.text().size();
    if (auto inserted = doc::insert_text_in_paragraph(date, end, "\f", {}); !inserted)
        return tl::make_unexpected(command_error_from_doc(inserted.error()));
    blocks.push_back(doc::share_block(doc::Block(std::move(date))));

    // The former first block stays as it was, now after the cover's page break.
    auto& body = session.document.body;
    body.insert(body.begin(), std::make_move_iterator(blocks.begin()), std::make_move_iterator(blocks.end()));
    session.selection = selection_caret(doc::Pos{doc::StoryRef::body(), {0}, 0});
    return selection_to_json(session);
}

constexpr ParamSpec kCoverPageParams[] = {
    {.name = "title", .type = ParamType::String, .fallback = "\"Document Title\""},
    {.name = "subtitle", .type = ParamType::String, .fallback = "\"Document subtitle\""},
    {.name = "author", .type = ParamType::String, .description = "left out, the session's author"},
};

constexpr std::array kCoverPageCommands = {
    CommandSpec{"insert.coverPage", "Cover Page", "Insert \u203a Pages", "",
                R"({"title"?: string, "subtitle"?: string, "author"?: string})", always_available, insert_cover_page,
                true, {}, declare_params(kCoverPageParams)},
};

}

std::span<const CommandSpec> cover_page_commands() { return kCoverPageCommands; }

}
