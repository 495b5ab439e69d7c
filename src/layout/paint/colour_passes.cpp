/*
 * Recolours the glyph runs of a draw list, either by kind of character (letter, diacritic,
 * punctuation) or by the roles given for byte spans of a paragraph. Both passes share one walk
 * that rebuilds nested containers and lets a run come out as several, split where the colour
 * changes. The reading pass marks diacritics in the glyph sources and the role pass skips glyphs
 * so marked, so where both are used the reading colours go first. Runs whose glyphs, clusters and
 * text do not fit together go through in one piece with their colour unchanged.
 */
#include "layout/paint/colour_passes.h"

#include "base/overloaded.h"
#include "base/utf8.h"
#include "fonts/glyphs.h"

#include <algorithm>
#include <cmath>

namespace calvera::layout::paint {

namespace {

constexpr doc::Rgb kDarkTextMarks{0xC0, 0x39, 0x2B};
constexpr doc::Rgb kLightTextMarks{0xFF, 0x8A, 0x80};
constexpr doc::Rgb kUncertainGrey{0x80, 0x80, 0x80};

// The Arabic vowel signs from fathatan to sukun, and the superscript alef. Other combining marks,
// such as U+0653, end up classed as letters.
bool is_reading_diacritic(char32_t c) { return (c >= 0x064B && c <= 0x0652) || c == 0x0670; }

bool is_reading_punctuation(char32_t c)
{
    struct Range {
        char32_t first;
        char32_t last;
    };
    // Both ends are inclusive. The gaps at U+00AA, U+00B5 and U+00BA leave out characters that
    // Unicode counts as letters.
    static constexpr Range kRanges[] = {
        {0x0021, 0x002F}, {0x003A, 0x0040}, {0x005B, 0x0060}, {0x007B, 0x007E}, {0x00A1, 0x00A9},
        {0x00AB, 0x00B4}, {0x00B6, 0x00B9}, {0x00BB, 0x00BF}, {0x060C, 0x060C}, {0x061B, 0x061B},
        {0x061F, 0x061F}, {0x066A, 0x066D}, {0x06D4, 0x06D4}, {0x2010, 0x2027}, {0x2030, 0x205E},
        {0x20A0, 0x20CF}, {0x2190, 0x22FF}, {0xFD3E, 0xFD3F},
    };
    return std::any_of(std::begin(kRanges), std::end(kRanges),
                       [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// ASCII letters, digits and the space are answered first, which spares them the range search.
// Whatever no test claims is a letter: U+0628 is a letter, U+064E a diacritic and U+060C
// punctuation.
std::uint8_t reading_class(char32_t c)
{
    if ((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U' ')
        return kReadingLetter;
    if (is_reading_diacritic(c))
        return kReadingDiacritic;
    return is_reading_punctuation(c) ? kReadingPunctuation : kReadingLetter;
}

// Undoes the sRGB transfer curve, giving light intensity from 0 to 1. The byte 0x80 is 0.502 of
// full scale but only about 0.216 in linear light.
double linear_channel(std::uint8_t c)
{
    double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double relative_luminance(doc::Rgb c)
{
    // The weights add up to 1, so black gives 0, white gives 1, and a grey gives its channel's
    // linear value.
    return 0.2126 * linear_channel(c.r) + 0.7152 * linear_channel(c.g) + 0.0722 * linear_channel(c.b);
}

bool valid_range(std::string_view text, std::uint64_t start, std::uint64_t end)
{
    // The order of the tests matters: the boundary checks are asked only about offsets already
    // known to lie within the text. An empty range on a character boundary passes.
    return start <= end && end <= text.size() && base::utf8::is_char_boundary(text, start) &&
           base::utf8::is_char_boundary(text, end);
}

// Rebuilds the containers with their children passed through `pass`; hands Glyphs runs to `run`;
// passes everything else on.
template <typename RunFn>
DrawList walk(DrawList items, const RunFn& run)
{
    DrawList out;
    out.reserve(items.size());
    for (DrawItem& item : items) {
        // The callback may append several items for one run, which is why the list is rebuilt
        // instead of edited in place.
        if (auto* glyphs = item.get_if<Glyphs>()) {
            run(std::move(*glyphs), out);
            continue;
        }
        // The catch-all leaves other kinds as they are, so a new container kind needs its own case
        // here or the runs inside it are never reached.
        std::visit(base::overloaded{
                       [&](GraphicGroup& g) { g.children = walk(std::move(g.children), run); },
                       [&](VerticalBlock& v) { v.children = walk(std::move(v.children), run); },
                       [&](Transform& t) { t.children = walk(std::move(t.children), run); },
                       [&](Clip& c) { c.children = walk(std::move(c.children), run); },
                       [](auto&) {},
                   },
                   item.value);
        out.push_back(std::move(item));
    }
    return out;
}

// A run of the glyphs [a, b) of `run`, with the whole text and text layer.
Glyphs stretch_of(const Glyphs& run, std::size_t a, std::size_t b, doc::Rgb colour)
{
    // Needs a <= b and as many clusters as glyphs; callers check the latter before splitting. A
    // field added to Glyphs must be copied here as well, or it is lost whenever a run is split.
    Glyphs piece;
    piece.glyphs.assign(run.glyphs.begin() + static_cast<std::ptrdiff_t>(a),
                        run.glyphs.begin() + static_cast<std::ptrdiff_t>(b));
    piece.clusters.assign(run.clusters.begin() + static_cast<std::ptrdiff_t>(a),
                          run.clusters.begin() + static_cast<std::ptrdiff_t>(b));
    piece.face = run.face;
    piece.background = run.background;
    piece.size = run.size;
    piece.opacity = run.opacity;
    piece.synthetic_bold = run.synthetic_bold;
    piece.synthetic_italic = run.synthetic_italic;
    piece.color = colour;
    // The text stays whole because the clusters hold byte offsets into it; cutting it would shift
    // them all.
    piece.text = run.text;
    piece.layer = run.layer;
    piece.link = run.link;
    if (run.source)
        piece.source = run_slice(*run.source, a, b);
    return piece;
}

// Without a face there is no advance to ask for, and the glyph counts as having width.
bool zero_advance(const Glyphs& run, std::uint32_t glyph)
{
    return run.face && fonts::glyph_advance(*run.face, glyph) == 0;
}

// The reading class of every glyph, group by group. `valid_end` is the first glyph of the first
// group whose range is not valid (the glyph count when all are).
struct GlyphClasses {
    // One entry per glyph. It stays kReadingUndecided where a cluster's glyphs cannot be told
    // apart, and from valid_end on.
    std::vector<std::uint8_t> classes;
    std::size_t valid_end = 0;
};

GlyphClasses glyph_classes(const Glyphs& run)
{
    GlyphClasses out;
    out.classes.assign(run.glyphs.size(), kReadingUndecided);
    std::vector<std::uint8_t>& classes = out.classes;
    for (std::size_t g = 0; g < run.glyphs.size();) {
        const GlyphText& range = run.clusters[g];
        std::size_t end = g + 1;
        // Neighbouring glyphs with the same byte range form one group, as when a letter and its
        // mark are drawn by two glyphs.
        while (end < run.glyphs.size() && run.clusters[end].start == range.start &&
               run.clusters[end].end == range.end)
            ++end;
        // valid_end still points at this group's first glyph, which tells the caller that the
        // classes stop short of the run's end.
        if (!valid_range(run.text, range.start, range.end))
            return out;
        // One walk over the cluster's characters: whether they share one class, how many are
        // diacritics, and the class the others share (255 when they differ or there are none).
        const std::string_view piece = std::string_view(run.text).substr(range.start, range.end - range.start);
        // Most clusters are one ASCII character: their class needs no decoding.
        if (piece.size() == 1 && static_cast<unsigned char>(piece[0]) < 0x80) {
            const std::uint8_t c = reading_class(static_cast<char32_t>(piece[0]));
            for (std::size_t k = g; k < end; ++k)
                classes[k] = c;
            g = end;
            out.valid_end = end;
            continue;
        }
        // `chars` counts all characters, `marks` the diacritics and `others` the rest. An empty
        // range leaves all three at 0 and its glyphs undecided.
        std::size_t chars = 0;
        std::size_t marks = 0;
        std::size_t others = 0;
        std::uint8_t first_class = kReadingUndecided;
        bool one_class = true;
        std::uint8_t base_class = kReadingUndecided;
        bool one_base = true;
        for (std::size_t i = 0; i < piece.size();) {
            auto d = base::utf8::decode(piece, i);
            i += d.length;
            const std::uint8_t c = reading_class(d.scalar);
            if (chars++ == 0)
                first_class = c;
            one_class = one_class && c == first_class;
            if (c == kReadingDiacritic) {
                ++marks;
                continue;
            }
            if (others++ == 0)
                base_class = c;
            one_base = one_base && c == base_class;
        }
        auto first = classes.begin() + static_cast<std::ptrdiff_t>(g);
        auto last = classes.begin() + static_cast<std::ptrdiff_t>(end);
        // Covers plain letters as well as a cluster made only of marks, however many glyphs draw
        // them.
        if (chars > 0 && one_class) {
            std::fill(first, last, first_class);
        } else if (others > 0 && one_base && end - g == marks + others) {
            // Only a cluster whose glyphs can be told apart gets classes: one zero-width glyph per
            // mark and one glyph per other character.
            std::size_t zeros = 0;
            // A letter with one vowel sign drawn by two glyphs has marks 1 and others 1, which
            // matches the two glyphs; if just one has no advance, it is the diacritic and the
            // other takes the letter's class. Drawn by a single glyph, the same text fails the
            // count and stays undecided.
            for (std::size_t k = g; k < end; ++k)
                zeros += zero_advance(run, run.glyphs[k].glyph) ? 1 : 0;
            if (zeros == marks)
                for (std::size_t k = g; k < end; ++k)
                    classes[k] = zero_advance(run, run.glyphs[k].glyph) ? kReadingDiacritic : base_class;
        }
        g = end;
        out.valid_end = end;
    }
    return out;
}

// Settles a colour for marks and for punctuation, classes the glyphs, then cuts the run wherever
// the resulting colour changes. Glyphs of undecided class keep the run's colour.
void colour_reading_run(Glyphs run, const ReadingColours& colours, DrawList& out)
{
    if (run.glyphs.empty() || run.clusters.size() != run.glyphs.size()) {
        out.emplace_back(std::move(run));
        return;
    }
    std::optional<doc::Rgb> marks;
    std::optional<doc::Rgb> punctuation;
    if (std::holds_alternative<ReadingColours::Automatic>(colours.diacritics)) {
        // Automatic colouring touches marks only. Text between the two thresholds, such as mid
        // grey 0x80 with a luminance of about 0.216, gets no special mark colour.
        double y = relative_luminance(run.color);
        if (y < 0.2)
            marks = kDarkTextMarks;
        else if (y > 0.7)
            marks = kLightTextMarks;
    } else {
        // If `diacritics` holds neither Automatic nor a colour, marks stay in the run's colour
        // while punctuation may still change.
        if (const auto* rgb = std::get_if<doc::Rgb>(&colours.diacritics))
            marks = *rgb;
        punctuation = colours.punctuation;
    }

    const GlyphClasses classes = glyph_classes(run);
    // The flags are written before any return below, so they reach the output even when the run is
    // not split, and the slices taken later copy them.
    if (run.source) {
        std::vector<GlyphSource>& sources = run.source->glyphs;
        for (std::size_t g = 0; g < classes.valid_end && g < sources.size(); ++g)
            sources[g].diacritic = classes.classes[g] == kReadingDiacritic;
    }
    // One invalid range keeps the entire run in one piece, including the groups classed before it.
    if (classes.valid_end < run.glyphs.size()) {
        out.emplace_back(std::move(run));
        return;
    }

    auto colour_of = [&](std::uint8_t c) {
        if (c == kReadingDiacritic && marks)
            return *marks;
        if (c == kReadingPunctuation && punctuation)
            return *punctuation;
        return run.color;
    };
    // Neighbours are joined by colour, not class. With only marks coloured, the classes letter,
    // letter, diacritic, punctuation, letter give stretches starting at 0, 2 and 3, thus the glyph
    // ranges [0, 2), [2, 3) and [3, 5).
    std::vector<std::pair<std::size_t, doc::Rgb>> stretches;  // start, colour
    for (std::size_t g = 0; g < classes.classes.size(); ++g) {
        doc::Rgb c = colour_of(classes.classes[g]);
        if (stretches.empty() || !(stretches.back().second == c))
            stretches.emplace_back(g, c);
    }
    // Nothing changes colour, so the run is moved on without copying its text and glyphs.
    if (stretches.empty() || (stretches.size() == 1 && stretches[0].second == run.color)) {
        out.emplace_back(std::move(run));
        return;
    }
    for (std::size_t s = 0; s < stretches.size(); ++s) {
        std::size_t end = s + 1 < stretches.size() ? stretches[s + 1].first : run.glyphs.size();
        out.emplace_back(stretch_of(run, stretches[s].first, end, stretches[s].second));
    }
}

// One piece of underline. `span` indexes the paragraph's spans; it keeps underlines of different
// spans apart and later picks the line's colour and style.
struct Segment {
    float x0 = 0;
    float x1 = 0;
    float y = 0;
    std::uint32_t span = 0;
};

}

std::vector<std::uint8_t> classify_reading_chars(std::string_view text)
{
    std::vector<std::uint8_t> classes;
    // Yields one class per decoded character, not per byte, so the result can be shorter than the
    // text.
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        classes.push_back(reading_class(d.scalar));
        i += d.length;
    }
    return classes;
}

// The remaining classes keep their order, so they line up with the same text stripped of its
// diacritics.
std::vector<std::uint8_t> drop_diacritic_classes(std::span<const std::uint8_t> classes)
{
    std::vector<std::uint8_t> out;
    for (std::uint8_t c : classes)
        if (c != kReadingDiacritic)
            out.push_back(c);
    return out;
}

DrawList apply_reading_colours(DrawList items, const ReadingColours& colours)
{
    return walk(std::move(items), [&](Glyphs run, DrawList& out) { colour_reading_run(std::move(run), colours, out); });
}

// --- Role colouring ---------------------------------------------------------------------------

RolePalette reading_colour_table()
{
    RolePalette palette;
    // Several roles share a colour, for example Mubtada, IsmInna and IsmKana, so a colour alone
    // does not identify a role.
    palette.roles = {
        {"Fiil", {0x00, 0x72, 0xB2}},       {"Fail", {0xD5, 0x5E, 0x00}},    {"NaibFail", {0xD5, 0x5E, 0x00}},
        {"MafulBihi", {0xCC, 0x79, 0xA7}},  {"Mubtada", {0x00, 0x9E, 0x73}}, {"Khabar", {0xB0, 0x78, 0x00}},
        {"IsmInna", {0x00, 0x9E, 0x73}},    {"IsmKana", {0x00, 0x9E, 0x73}}, {"KhabarInna", {0xB0, 0x78, 0x00}},
        {"KhabarKana", {0xB0, 0x78, 0x00}}, {"MudafIlayh", {0x2E, 0x8B, 0xC0}}, {"Majrur", {0x7A, 0x5C, 0x2E}},
        {"Naat", {0xB0, 0x78, 0x00}},       {"Harf", {0x6E, 0x6E, 0x6E}},
    };
    palette.word_parts = {{0xE6, 0x9F, 0x00}, {0x00, 0x72, 0xB2}, {0x00, 0x9E, 0x73},
                          {0xD5, 0x5E, 0x00}, {0xCC, 0x79, 0xA7}, {0x56, 0xB4, 0xE9}};
    return palette;
}

RolePalette reading_colour_table_light()
{
    auto lighten = [](doc::Rgb c) {
        // Goes a third of the way to white in integer arithmetic: 0 becomes 85, 178 becomes 178 +
        // 77 / 3 = 203, and 255 stays, so the sum always fits a byte.
        auto channel = [](std::uint8_t v) { return static_cast<std::uint8_t>(v + (255 - v) / 3); };
        return doc::Rgb{channel(c.r), channel(c.g), channel(c.b)};
    };
    RolePalette palette = reading_colour_table();
    for (auto& [name, colour] : palette.roles)
        colour = lighten(colour);
    for (doc::Rgb& colour : palette.word_parts)
        colour = lighten(colour);
    return palette;
}

// Picks sources in the order of the given indices, repeats included. An index out of range yields
// an empty source, so the result has one entry for each index asked for.
SourceLink run_subset(const SourceLink& link, std::span<const std::uint32_t> glyphs)
{
    SourceLink out;
    out.story = link.story;
    out.path = link.path;
    out.baseline = link.baseline;
    out.glyphs.reserve(glyphs.size());
    for (std::uint32_t g : glyphs)
        out.glyphs.push_back(g < link.glyphs.size() ? link.glyphs[g] : GlyphSource{});
    return out;
}

SourceLink run_slice(const SourceLink& link, std::size_t a, std::size_t b)
{
    SourceLink out;
    out.story = link.story;
    out.path = link.path;
    out.baseline = link.baseline;
    // With 5 sources, a slice from 3 to 8 yields sources 3 and 4; a start at or past the end
    // yields none, yet the story, path and baseline are still set.
    b = std::min(b, link.glyphs.size());
    if (a < b)
        out.glyphs.assign(link.glyphs.begin() + static_cast<std::ptrdiff_t>(a),
                          link.glyphs.begin() + static_cast<std::ptrdiff_t>(b));
    return out;
}

std::optional<std::size_t> first_invalid_range(std::string_view text,
                                               std::span<const std::pair<std::uint64_t, std::uint64_t>> ranges)
{
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        auto [start, end] = ranges[i];
        // Stricter than valid_range, which accepts empty ranges: here a range must cover at least
        // one byte.
        if (!(start < end) || !valid_range(text, start, end))
            return i;
    }
    return std::nullopt;
}

// Also returns the index after the match, so a caller can resume there to look for another. The
// pointer leads into the caller's paragraphs and lasts only as long as they do.
std::optional<std::pair<const ParagraphRoles*, std::size_t>>
next_paragraph_roles(std::span<const ParagraphRoles> paragraphs, std::size_t from, const doc::BlockPath& path,
                     doc::StoryRef story)
{
    for (std::size_t i = from; i < paragraphs.size(); ++i)
        if (paragraphs[i].story == story && paragraphs[i].path == path)
            return std::pair{&paragraphs[i], i + 1};
    return std::nullopt;
}

// A glyph gets a span only if that span holds it completely and no other span touches it. With
// spans [0, 4) and [4, 8), a glyph at [2, 4) gets span 0, while one at [3, 5) overlaps both and
// gets none.
std::vector<std::optional<std::uint32_t>> glyph_span_index(std::span<const GlyphSource> places,
                                                           const ParagraphRoles& roles)
{
    std::vector<std::optional<std::uint32_t>> out(places.size());
    for (std::size_t g = 0; g < places.size(); ++g) {
        const GlyphSource& place = places[g];
        if (place.start >= place.end)
            continue;
        std::optional<std::uint32_t> holder;
        bool touched_by_other = false;
        for (std::size_t s = 0; s < roles.spans.size(); ++s) {
            const RoleSpan& span = roles.spans[s];
            // The ranges are half open, so a span ending at 4 does not touch a glyph starting at
            // 4.
            bool overlaps = span.start < place.end && place.start < span.end;
            if (!overlaps)
                continue;
            bool holds = span.start <= place.start && place.end <= span.end;
            // A second span that also holds the glyph counts as a touch, so duplicate spans leave
            // it without one.
            if (holds && !holder)
                holder = static_cast<std::uint32_t>(s);
            else
                touched_by_other = true;
        }
        if (holder && !touched_by_other)
            out[g] = holder;
    }
    return out;
}

// Finds the run's paragraph, gives each glyph its span and colour, gathers the underlines, then
// emits the coloured pieces followed by the lines.
void colour_run_by_roles(Glyphs run, const RoleColouring& roles, DrawList& out)
{
    // A run left as it is moves on: most runs of most pages have no roles.
    auto pass_on = [&] { out.emplace_back(std::move(run)); };
    if (!run.source || run.glyphs.empty())
        return pass_on();
    // `link` refers into `run`, so the run may be moved away only on a path that returns at once.
    const SourceLink& link = *run.source;
    const std::size_t n = run.glyphs.size();
    if (run.clusters.size() != n || link.glyphs.size() != n)
        return pass_on();
    // The paragraph first: finding none is the cheap answer, and checking the ranges costs a walk
    // over the glyphs.
    auto match = next_paragraph_roles(roles.paragraphs, 0, link.path, link.story);
    // Two entries for the same paragraph leave no way to choose between them, so the run stays as
    // it is.
    if (!match || next_paragraph_roles(roles.paragraphs, match->second, link.path, link.story))
        return pass_on();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    ranges.reserve(n);
    for (const GlyphText& c : run.clusters)
        ranges.emplace_back(c.start, c.end);
    if (first_invalid_range(run.text, ranges))
        return pass_on();
    const ParagraphRoles& paragraph = *match->first;

    std::vector<std::optional<std::uint32_t>> spans = glyph_span_index(link.glyphs, paragraph);
    std::vector<doc::Rgb> colours(n, run.color);
    for (std::size_t g = 0; g < n; ++g) {
        // Diacritics keep the run's colour, which may be one the reading pass gave them.
        if (link.glyphs[g].diacritic || !spans[g])
            continue;
        const RoleSpan& span = paragraph.spans[*spans[g]];
        // Mode 1 uses the role colour and only for certain spans that have a role; the other modes
        // take the span's own colour.
        if (roles.mode == 1)
            colours[g] = !span.uncertain && span.has_role ? span.role_colour : run.color;
        else
            colours[g] = span.colour;
    }

    std::vector<Segment> segments;
    bool previous_in_segment = false;
    // A size of 20 on a baseline of 100 puts the line at 102.4.
    const float y = link.baseline + 0.12F * run.size;
    // Mode 0 draws no underlines. Uncertain spans are underlined in the other modes, while certain
    // ones need a role and a mode other than 1.
    for (std::size_t g = 0; g < n && roles.mode != 0; ++g) {
        bool underlined = false;
        if (!link.glyphs[g].diacritic && spans[g]) {
            const RoleSpan& span = paragraph.spans[*spans[g]];
            underlined = span.uncertain || (roles.mode != 1 && span.has_role);
        }
        float x0 = std::min(run.clusters[g].x0, run.clusters[g].x1);
        float x1 = std::max(run.clusters[g].x0, run.clusters[g].x1);
        // The comparison is written negated so that NaN fails it as well as empty and reversed
        // extents. Such a glyph also ends the current segment.
        if (!underlined || !(run.clusters[g].x0 < run.clusters[g].x1) || !std::isfinite(x0) || !std::isfinite(x1) ||
            !std::isfinite(y)) {
            previous_in_segment = false;
            continue;
        }
        if (previous_in_segment && !segments.empty()) {
            Segment& last = segments.back();
            // Tests both sides, so text advancing to either side joins up: after a segment from 10
            // to 16, a glyph from 4 to 10 extends it to 4 to 16. One from 16.02 to 20 is beyond
            // the 0.01 tolerance and starts a new segment.
            if (last.span == *spans[g] && last.y == y && x0 <= last.x1 + 0.01F && x1 >= last.x0 - 0.01F) {
                last.x0 = std::min(last.x0, x0);
                last.x1 = std::max(last.x1, x1);
                continue;
            }
        }
        segments.push_back({x0, x1, y, *spans[g]});
        previous_in_segment = true;
    }

    std::size_t start = 0;
    for (std::size_t g = 1; g <= n; ++g) {
        // Running g up to n closes the last piece, and testing g < n first keeps the lookups in
        // range. A change of span splits the run even where the colour stays the same, since span
        // numbers are recorded piece by piece.
        if (g < n && colours[g] == colours[start] && spans[g] == spans[start])
            continue;
        Glyphs piece = stretch_of(run, start, g, colours[start]);
        // The sources match the run's glyphs in number, as checked at the top, so start + k always
        // names the glyph that source k came from.
        for (std::size_t k = 0; k < piece.source->glyphs.size(); ++k)
            piece.source->glyphs[k].role_span = spans[start + k].value_or(kNoRoleSpan);
        out.emplace_back(std::move(piece));
        start = g;
    }
    for (const Segment& s : segments) {
        const RoleSpan& span = paragraph.spans[s.span];
        Line line;
        line.background = run.background;
        line.x0 = s.x0;
        line.y0 = s.y;
        line.x1 = s.x1;
        line.y1 = s.y;
        line.opacity = run.opacity;
        // Uncertainty wins over the role: an uncertain span gets the grey dotted line even if it
        // has a role colour.
        if (span.uncertain) {
            line.color = kUncertainGrey;
            line.width = 1.5F;
            line.dash = Dash::Dotted;
        } else {
            line.color = span.role_colour;
            line.width = 2.25F;
            line.dash = Dash::Solid;
        }
        out.emplace_back(line);
    }
}

DrawList apply_role_colours(DrawList items, const RoleColouring& roles)
{
    return walk(std::move(items),
                [&](Glyphs run, DrawList& out) { colour_run_by_roles(std::move(run), roles, out); });
}

}
