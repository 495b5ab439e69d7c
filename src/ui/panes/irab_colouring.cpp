#include "ui/panes/irab_colouring.h"

#include "base/arabic_letters.h"
#include "base/utf8.h"
#include "engine/session.h"
#include "layout/paint/colour_passes.h"
#include "engine/cmd/view/irab_learning.h"
#include "ui/panes/irab_learning_picker.h"
#include "ui/panes/irab_view.h"

#include <vector>

namespace calvera::ui {
namespace {

// The word-part colours in the palette's order.
constexpr std::size_t kPrefixColour = 0;
constexpr std::size_t kStemColour = 1;

// What the last answer was made from: the page painter asks once for every page of every frame,
// and the answer only changes with the body, the view's switches or a new analysis.
struct Made {
    std::vector<const void*> blocks;
    std::uint64_t changes = 0;
    std::uint64_t learning = 0;  // the generation of the user's i'rab picks
    const void* store = nullptr;
    engine::IrabPrefs prefs;
    bool waiting = false;
    std::optional<layout::paint::RoleColouring> colours;
};

Made& made()
{
    static Made instance;
    return instance;
}

bool is_mark(char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }

// The byte where a word's definite article ends, with the marks written on it; none without one.
std::optional<std::size_t> article_end(std::string_view word)
{
    if (!word.starts_with("\u0627\u0644"))
        return std::nullopt;
    std::size_t at = std::string_view("\u0627\u0644").size();
    while (at < word.size()) {
        const auto d = base::utf8::decode(word, at);
        if (!is_mark(d.scalar))
            break;
        at += d.length;
    }
    // A word that is all article is not split.
    return at < word.size() ? std::optional<std::size_t>(at) : std::nullopt;
}

void add_spans(const engine::IrabWordRow& row, const layout::paint::RolePalette& palette,
               std::vector<layout::paint::RoleSpan>& out)
{
    layout::paint::RoleSpan span;
    span.start = row.start;
    span.end = row.end;
    span.colour = palette.word_parts[kStemColour];
    span.uncertain = !row.role;
    if (const auto code = irab_colour_code(row)) {
        if (const auto found = palette.roles.find(*code); found != palette.roles.end()) {
            span.has_role = true;
            span.role_colour = found->second;
        }
    }
    if (const auto cut = article_end(row.text); cut && row.part != "verb" && row.part != "particle") {
        layout::paint::RoleSpan article = span;
        article.end = row.start + *cut;
        article.colour = palette.word_parts[kPrefixColour];
        out.push_back(article);
        span.start = article.end;
    }
    out.push_back(span);
}

}

std::optional<std::string> irab_colour_code(const engine::IrabWordRow& row)
{
    if (!row.role)
        return std::nullopt;
    if (*row.role == "Other") {
        if (row.part == "verb")
            return std::string("Fiil");
        if (row.part == "particle")
            return std::string("Harf");
    }
    return row.role;
}

std::optional<layout::paint::RoleColouring> irab_page_colours(const engine::Session& session)
{
    Made& last = made();
    const engine::IrabPrefs& prefs = session.options.irab;
    if (!prefs.on) {
        last.waiting = false;
        return std::nullopt;
    }
    std::vector<const void*> blocks;
    blocks.reserve(session.document.body.size());
    for (const auto& block : session.document.body)
        blocks.push_back(block.identity());
    // While an analysis is due the paragraphs are asked for again each frame, which is what lets
    // the view hand them to its worker once they have stood still.
    const void* store = session.irab.get();
    const std::uint64_t learning = session.irab ? session.irab->store.generation : 0;
    if (!last.waiting && last.blocks == blocks && last.changes == irab_view_changes() && last.prefs == prefs &&
        last.store == store && last.learning == learning)
        return last.colours;

    struct Wanted {
        std::uint32_t index;
        std::string text;
    };
    std::vector<Wanted> wanted;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < session.document.body.size() && wanted.size() < kIrabColouredParagraphs; ++i) {
        const doc::Paragraph* paragraph = session.document.body[i]->paragraph();
        if (!paragraph || !base::has_arabic_letter(paragraph->text()))
            continue;
        wanted.push_back({static_cast<std::uint32_t>(i), paragraph->text()});
        texts.push_back(paragraph->text());
    }
    const std::uint64_t changes = irab_view_changes();
    const bool waiting = irab_view_request(texts);

    layout::paint::RoleColouring colouring;
    colouring.mode = prefs.layer == engine::IrabLayer::Parts ? 0 : prefs.layer == engine::IrabLayer::Roles ? 1 : 2;
    const layout::paint::RolePalette palette = layout::paint::reading_colour_table();
    for (const Wanted& paragraph : wanted) {
        const IrabLoaded loaded = irab_view_load(paragraph.text);
        if (loaded.state != IrabLoadState::Ready || !loaded.analysis || loaded.analysis->rows.empty())
            continue;
        layout::paint::ParagraphRoles roles;
        roles.story = doc::StoryRef::body();
        roles.path = doc::BlockPath{paragraph.index};
        const std::shared_ptr<const engine::IrabAnalysis> settled = irab_settled_analysis(session, loaded.analysis, paragraph.text);
        for (const engine::IrabWordRow& row : settled->rows)
            add_spans(row, palette, roles.spans);
        colouring.paragraphs.push_back(std::move(roles));
    }
    last = Made{std::move(blocks), changes, learning, store, prefs, waiting, std::move(colouring)};
    return last.colours;
}

bool irab_page_waiting() { return made().waiting; }

}
