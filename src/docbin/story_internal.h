#pragma once

// The story assembler that story.cpp and story_fields.cpp share: story.cpp reads the characters and
// builds paragraphs, story_fields.cpp collects fields. Only units of this folder include it.

#include "docbin/story.h"

#include "base/cow.h"
#include "base/opt_str.h"
#include "base/utf8.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace calvera::docbin::story_detail {

using doc::CharProps;
using doc::InlineObject;

inline constexpr char32_t kObjectChar = 0xFFFC;

// The paragraph under construction. Its text and runs are buffers kept from one paragraph to the
// next; each finished paragraph takes a copy of exactly its size, so that building one costs one
// allocation for each instead of one per growth step, and the document holds no spare capacity.
struct Builder {
    std::string text;
    std::vector<doc::Run> runs;
    std::vector<InlineObject> objects;
    std::uint64_t last_generation = 0;

    // `generation` names the caller's property record when it is one it keeps, 0 for any other;
    // `share` gives the record's shared handle when a new run needs one.
    template <typename Share>
    void append(char32_t ch, const CharProps& props, std::uint64_t generation, Share&& share)
    {
        const std::size_t before = text.size();
        if (ch < 0x80)
            text.push_back(static_cast<char>(ch));
        else
            base::utf8::append(text, ch);
        const std::size_t len = text.size() - before;
        if (!runs.empty() && ((generation != 0 && generation == last_generation) || *runs.back().props == props)) {
            runs.back().len += len;
            last_generation = generation;
            return;
        }
        runs.push_back(doc::Run{len, share()});
        last_generation = generation;
    }

    void append(char32_t ch, const CharProps& props);
    void push_object(InlineObject object);
    doc::Paragraph finish(base::Cow<doc::ParaProps> props, base::Cow<CharProps> mark);
};

struct ResultChar {
    char32_t ch = 0;
    CharProps props;
    bool nested_instr = false;  // an instruction character of a field inside this one
};

struct OpenField {
    std::string instr;
    std::optional<std::vector<ResultChar>> result;
    std::uint32_t depth = 1;
    // Per nested field: whether its separator has been seen.
    std::vector<bool> nested_separated;
    // The result crossed a paragraph mark: it now stands in the text between a field start and
    // a field end instead of being collected.
    bool spilled = false;

    bool in_nested_instr() const { return !nested_separated.empty() && !nested_separated.back(); }
};

class Assembler {
public:
    Assembler(const StoryContext& ctx, MediaState& media) : m_ctx(ctx), m_media(media), m_cursor(*ctx.pieces) {}

    std::vector<ParagraphRecord> run(std::uint32_t start, std::uint32_t end);

private:
    void handle(char32_t ch, std::uint32_t cp);
    void text_char(char32_t ch, std::uint32_t cp);
    void paragraph_end(std::uint32_t cp, bool cell_mark);
    void picture(std::uint32_t cp);
    void note(std::uint32_t cp);
    void drawn(std::uint32_t cp);
    void field_begin();
    void field_separator();
    void field_end();
    void spill_field();
    void give_back_field();
    void end_spilled_field();
    const CharProps& props_at(std::uint32_t cp)
    {
        // Within one piece and one character run the answer stays the same: most characters end here.
        if (m_cached && cp >= m_cached_cp_lo && cp < m_cached_cp_hi)
            return m_cached->props;
        return find_props(cp);
    }
    const CharProps& find_props(std::uint32_t cp);
    // The handle of the record props_at last gave, made once for all the runs and marks that use it.
    const base::Cow<CharProps>& shared_props();
    const base::OptStr& style_id(std::uint16_t istd);

    const StoryContext& m_ctx;
    MediaState& m_media;
    PieceCursor m_cursor;
    Builder m_para;
    std::optional<OpenField> m_field;
    std::vector<ParagraphRecord> m_out;
    std::size_t m_bookmark = 0;
    // Character records by the modifier list and piece modifier they come from: a file names the
    // same few lists over and over, and each distinct one is built, and shared by its runs, once.
    // The last one found stays at hand, so that runs of one formatting cost no lookup per character.
    struct PropsKey {
        std::string_view grpprl;
        // Characters: the piece's modifier, with bit 16 set when there is a piece. Paragraphs:
        // the style index.
        std::uint32_t tag = 0;

        friend bool operator==(const PropsKey&, const PropsKey&) = default;
    };
    struct PropsKeyHash {
        std::size_t operator()(const PropsKey& key) const
        {
            return std::hash<std::string_view>{}(key.grpprl) ^ (std::size_t{key.tag} * 0x9E3779B97F4A7C15ull);
        }
    };
    struct PropsEntry {
        CharProps props;
        std::optional<base::Cow<CharProps>> shared;
        std::uint64_t generation = 0;
    };
    // Past this many distinct records a file is built one record at a time, as without the table.
    static constexpr std::size_t kMaxKeptProps = 4096;
    PropsEntry& props_entry(ByteSpan grpprl, std::optional<std::size_t> piece);
    std::unordered_map<PropsKey, PropsEntry, PropsKeyHash> m_props_by_key;
    PropsEntry m_unkept_props;
    PropsEntry* m_cached = nullptr;
    const std::uint8_t* m_cached_chpx = nullptr;
    std::size_t m_cached_chpx_size = 0;
    std::optional<std::size_t> m_cached_piece;
    // Paragraph records the same way: what a paragraph mark's style and modifier list make of it.
    struct ParaEntry {
        base::Cow<doc::ParaProps> props;
        TapProps tap;
    };
    ParaEntry para_entry(const Papx& papx);
    std::unordered_map<PropsKey, ParaEntry, PropsKeyHash> m_para_by_key;
    std::uint32_t m_cached_lo = 0;
    std::uint32_t m_cached_hi = 0;
    std::uint32_t m_cached_cp_lo = 0;  // the characters [lo, hi) share the cached properties
    std::uint32_t m_cached_cp_hi = 0;
    // Paragraph style ids by style index, made on first use: most paragraphs share a few styles.
    std::vector<std::optional<base::OptStr>> m_style_ids;
    // Counts the property records built; a run whose record has the current count needs no comparison.
    std::uint64_t m_props_generation = 1;
    std::uint64_t m_generations_made = 1;
};

}
