/*
 * Works out which body blocks are hidden under folded headings or a level limit, and handles the
 * commands that change levels and fold, select and move blocks. A list of levels runs parallel to
 * the document's body, so a block's index is also its index in the levels and the hidden flags.
 * The session keeps folds as pairs of index and text key in ascending order. Folding commands
 * rebuild that list, and `outline_after_command` has to run after edits to bring it back in line
 * with blocks that have shifted.
 */
#include "engine/cmd/view/outline.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "engine/cmd/para/para_moves.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/params.h"
#include "engine/session.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <set>
#include <string>

namespace calvera::engine {

namespace {

constexpr std::uint8_t kHeadingLevels = 9;

CommandError failed(std::string text) { return CommandError::failed(std::move(text)); }
CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

AvailabilityReason only_in_outline_view(const Session& session)
{
    if (session.view.mode != ViewMode::Outline)
        return "only in Outline view";
    return std::nullopt;
}

bool is_heading(std::uint8_t level) { return level >= 1 && level <= kHeadingLevels; }

// The block after the last block of the heading's content.
std::uint32_t content_end(const std::vector<std::uint8_t>& levels, std::uint32_t heading)
{
    // Stops at the first block whose level is not deeper. For levels 1, 2, 3, 2, 1 the content of
    // block 1 ends before block 3 and that of block 0 before block 4. A heading with no content
    // gives its own index plus one.
    std::uint32_t k = heading + 1;
    while (k < levels.size() && levels[k] > levels[heading])
        ++k;
    return k;
}

bool has_content(const std::vector<std::uint8_t>& levels, std::uint32_t heading)
{
    return content_end(levels, heading) > heading + 1;
}

std::uint32_t block_count(const Session& session) { return static_cast<std::uint32_t>(session.document.body.size()); }

// `selected_blocks` reads the first element of both paths, so this is tested before it is called.
bool in_body_with_paths(const Session& session)
{
    const auto& s = session.selection;
    return s.anchor.story.is_body() && s.focus.story.is_body() && !s.anchor.path.empty() && !s.focus.path.empty();
}

// The top-level blocks the selection covers; an end at the very start of a later block leaves it out.
std::pair<std::uint32_t, std::uint32_t> selected_blocks(const Session& session)
{
    const auto [start, end] = selection_range(session.selection);
    const std::uint32_t first = start.path.front();
    std::uint32_t last = end.path.front();
    // An end with a longer path lies inside a nested block, which stays covered even at offset 0.
    // Selecting from block 2 to offset 0 of block 5 gives 2 to 4.
    if (last > first && end.off == 0 && end.path.size() == 1)
        --last;
    return {first, last};
}

doc::Pos block_end_pos(const Session& session, std::uint32_t block)
{
    // A block that is not a paragraph has no text length to end at, so the start of the block
    // after it is taken, clamped because there may be none.
    if (const auto* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {block}))
        return doc::body_pos(block, paragraph->text().size());
    return doc::clamp_pos(session.document, doc::body_pos(block + 1, 0));
}

// Picks the headings a folding command works on. A given `block` must be a heading, otherwise the
// list is empty; it does not fall back to the selection. Without it the headings in the selection
// count, and if there are none, the nearest heading above.
std::vector<std::uint32_t> outline_targets(const Session& session, const json::Value& params)
{
    const auto levels = outline_levels(session);
    const std::uint32_t count = block_count(session);
    if (const auto* block = params.get("block")) {
        const auto index = block->as_u64();
        if (block->is_u64() && index && *index < count && is_heading(levels[*index]))
            return {static_cast<std::uint32_t>(*index)};
        return {};
    }
    if (!in_body_with_paths(session) || count == 0)
        return {};
    auto [first, last] = selected_blocks(session);
    last = std::min(last, count - 1);
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = first; i <= last; ++i) {
        if (is_heading(levels[i]))
            out.push_back(i);
    }
    if (!out.empty())
        return out;
    // The index is signed so that the loop can end below block 0. With levels body, 1, body, body
    // and the caret in block 3, this returns block 1.
    for (std::int64_t i = std::min(first, count - 1); i >= 0; --i) {
        if (is_heading(levels[static_cast<std::size_t>(i)]))
            return {static_cast<std::uint32_t>(i)};
    }
    return {};
}

// Taking a set keeps the stored indices ascending and free of repeats, which the binary search in
// `outline_hidden` needs. The key is made from the text as it is now, so that the heading can be
// recognised after later edits.
void store_collapsed(Session& session, const std::set<std::uint32_t>& indices)
{
    session.outline.collapsed.clear();
    for (const auto index : indices) {
        const auto* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {index});
        session.outline.collapsed.emplace_back(index, paragraph ? heading_key(paragraph->text()) : 0);
    }
}

// Turns a level limit into single folds, so that headings can then be opened and closed one by
// one. A heading counts as folded when it shows and everything in it is hidden: with limit 2 and
// levels 1, 2, 3 the level 2 heading is folded and the level 1 heading stays open. The limit is
// cleared in the session, so the caller must store the returned set or the folds are lost.
std::set<std::uint32_t> collapsed_from_shown_level(Session& session)
{
    std::set<std::uint32_t> set;
    for (const auto& [index, key] : session.outline.collapsed)
        set.insert(index);
    const std::uint8_t shown = session.outline.showLevel;
    if (shown >= 1 && shown <= kHeadingLevels) {
        const auto levels = outline_levels(session);
        const auto hidden = outline_hidden(levels, outline_filter(session));
        for (std::uint32_t h = 0; h < levels.size(); ++h) {
            if (!is_heading(levels[h]) || levels[h] > shown || hidden[h] || !has_content(levels, h))
                continue;
            const auto end = content_end(levels, h);
            bool all_hidden = true;
            for (std::uint32_t i = h + 1; i < end; ++i)
                all_hidden = all_hidden && hidden[i];
            if (all_hidden)
                set.insert(h);
        }
    }
    session.outline.showLevel = 0;
    return set;
}

// Asks what a set of folds that is not in the session yet would hide. The set's ascending order
// carries over into the filter.
std::vector<bool> hidden_with(const std::vector<std::uint8_t>& levels, const std::set<std::uint32_t>& set)
{
    OutlineFilter filter;
    filter.collapsed.assign(set.begin(), set.end());
    return outline_hidden(levels, filter);
}

// With `fully`, each target and everything in it is unfolded. Otherwise one step opens: a folded
// target itself, or, if the target is open already, the shallowest folds that show inside it. In
// an open level 1 heading with visible folds at levels 2 and 3, only those at level 2 open.
void expand_headings(Session& session, const json::Value& params, bool fully)
{
    const auto targets = outline_targets(session, params);
    auto set = collapsed_from_shown_level(session);
    const auto levels = outline_levels(session);
    for (const auto h : targets) {
        const auto end = content_end(levels, h);
        if (fully) {
            for (std::uint32_t i = h; i < end; ++i)
                set.erase(i);
            continue;
        }
        if (set.erase(h))
            continue;
        // One more level opens: the shallowest collapsed headings that show inside it.
        const auto hidden = hidden_with(levels, set);
        std::vector<std::uint32_t> inner;
        for (std::uint32_t i = h + 1; i < end; ++i) {
            // A fold hidden under another fold is passed over, as opening it would change nothing
            // on screen.
            if (set.contains(i) && !hidden[i])
                inner.push_back(i);
        }
        if (inner.empty())
            continue;
        std::uint8_t smallest = kBodyTextLevel;
        for (const auto i : inner)
            smallest = std::min(smallest, levels[i]);
        for (const auto i : inner) {
            if (levels[i] == smallest)
                set.erase(i);
        }
    }
    store_collapsed(session, set);
}

// Without `fully` each run closes one level from the inside out. For a level 1 heading holding a 2
// holding a 3 holding text, the first run folds the level 3 heading, the second the level 2
// heading and the third the target itself.
void collapse_headings(Session& session, const json::Value& params, bool fully)
{
    const auto targets = outline_targets(session, params);
    auto set = collapsed_from_shown_level(session);
    const auto levels = outline_levels(session);
    for (const auto h : targets) {
        if (!has_content(levels, h))
            continue;
        if (fully) {
            set.insert(h);
            continue;
        }
        if (set.contains(h))
            continue;
        // The deepest open level closes first.
        const auto hidden = hidden_with(levels, set);
        std::vector<std::uint32_t> open;
        for (std::uint32_t i = h + 1; i < content_end(levels, h); ++i) {
            // Headings with no content are left out. If one of them were the deepest, the run
            // would fold it and nothing would seem to happen.
            if (is_heading(levels[i]) && has_content(levels, i) && !set.contains(i) && !hidden[i])
                open.push_back(i);
        }
        if (open.empty()) {
            set.insert(h);
            continue;
        }
        std::uint8_t largest = 0;
        for (const auto i : open)
            largest = std::max(largest, levels[i]);
        for (const auto i : open) {
            if (levels[i] == largest)
                set.insert(i);
        }
    }
    store_collapsed(session, set);
}

[[nodiscard]] Result<json::Value> set_outline_level(Session& session, bool heading, std::uint32_t level)
{
    const auto [start, end] = selection_range(session.selection);
    const auto paths = doc::paragraphs_in_range(session.document, start, end);
    if (paths.empty())
        return tl::make_unexpected(failed("select paragraphs to change their level"));
    for (const auto& path : paths)
        TRY(set_heading_level(session, start.story, path, heading, level));
    return selection_to_json(session);
}

// Level 0 stands for no limit. Single folds are dropped, so right after this command the limit
// alone decides what is hidden.
json::Value show_outline_level(Session& session, std::uint8_t level)
{
    session.outline.showLevel = level;
    session.outline.collapsed.clear();
    return json::Value::object({{"showLevel", json::Value(level)}});
}

// --- Handlers ----------------------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> promote_to_heading1(Session& session, const json::Value&)
{
    return set_outline_level(session, true, 1);
}

[[nodiscard]] Result<json::Value> demote_to_body(Session& session, const json::Value&)
{
    return set_outline_level(session, false, 0);
}

constexpr std::string_view kLevelParams = R"({"level": 1-9 | "body"})";

[[nodiscard]] Result<json::Value> outline_level(Session& session, const json::Value& params)
{
    const auto* level = params.get("level");
    if (!level)
        return tl::make_unexpected(bad("`level` is required: " + std::string(kLevelParams)));
    // The word is tried first and in any letter case. A number written as a string is refused
    // further down, as only an unsigned integer passes there.
    if (const auto text = level->as_string(); text && base::to_ascii_lower(*text) == "body")
        return set_outline_level(session, false, 0);
    const auto number = level->is_u64() ? level->as_u64() : std::nullopt;
    if (!number || *number < 1 || *number > kHeadingLevels)
        return tl::make_unexpected(bad("`level` must be 1–9 or \"body\": " + std::string(kLevelParams)));
    return set_outline_level(session, true, static_cast<std::uint32_t>(*number));
}

// The paragraph command's own run under this command's undo step.
template <HandlerFn handler>
[[nodiscard]] Result<json::Value> run_paragraph_command(Session& session, const json::Value&)
{
    return handler(session, json::Value::object());
}

[[nodiscard]] Result<json::Value> outline_expand(Session& session, const json::Value& params)
{
    expand_headings(session, params, false);
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> outline_collapse(Session& session, const json::Value& params)
{
    collapse_headings(session, params, false);
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> outline_toggle(Session& session, const json::Value& params)
{
    // The first target decides for all: if it is folded, the targets open fully, otherwise they
    // close. The test reads the stored folds, so it has to be made before either call rewrites
    // them.
    const auto targets = outline_targets(session, params);
    const auto& collapsed = session.outline.collapsed;
    const bool open = !targets.empty() && std::any_of(collapsed.begin(), collapsed.end(), [&](const auto& entry) {
        return entry.first == targets.front();
    });
    if (open)
        expand_headings(session, params, true);
    else
        collapse_headings(session, params, true);
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> outline_select_subtree(Session& session, const json::Value& params)
{
    const auto levels = outline_levels(session);
    std::uint64_t p = 0;
    const auto* block = params.get("block");
    if (block && block->is_u64()) {
        p = *block->as_u64();
    } else if (in_body_with_paths(session)) {
        p = selection_range(session.selection).first.path.front();
    } else {
        return tl::make_unexpected(failed("put the caret in the body text"));
    }
    if (p >= levels.size())
        return tl::make_unexpected(bad("`block` is past the end of the document"));
    const auto first = static_cast<std::uint32_t>(p);
    // `content_end` is the block after the content, hence the minus one; a heading with no content
    // gives itself. Body text selects only its own block.
    const std::uint32_t last = is_heading(levels[first]) ? content_end(levels, first) - 1 : first;
    session.selection.anchor = doc::clamp_pos(session.document, doc::body_pos(first, 0));
    session.selection.focus = block_end_pos(session, last);
    session.caret.goal.set = false;
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> outline_show_level(Session& session, const json::Value& params)
{
    const auto* level = params.get("level");
    if (!level)
        return tl::make_unexpected(bad("`level` is required: 1–9 or \"all\""));
    if (const auto text = level->as_string(); text && base::to_ascii_lower(*text) == "all")
        return show_outline_level(session, 0);
    const auto number = level->is_u64() ? level->as_u64() : std::nullopt;
    if (!number || *number < 1 || *number > kHeadingLevels)
        return tl::make_unexpected(bad("`level` must be 1–9 or \"all\""));
    return show_outline_level(session, static_cast<std::uint8_t>(*number));
}

// The level is a template argument because a handler takes only the session and the parameters,
// which leaves no room for a fixed number per command.
template <std::uint8_t level>
[[nodiscard]] Result<json::Value> outline_show_fixed(Session& session, const json::Value&)
{
    return show_outline_level(session, level);
}

[[nodiscard]] Result<json::Value> outline_first_line_only(Session& session, const json::Value& params)
{
    session.outline.firstLineOnly = param_bool(params, "value").value_or(!session.outline.firstLineOnly);
    return json::Value::object({{"value", session.outline.firstLineOnly}});
}

[[nodiscard]] Result<json::Value> outline_show_formatting(Session& session, const json::Value& params)
{
    // The session stores the opposite, `hideFormatting`. Without a value its present setting is
    // exactly the toggled answer: hidden now means shown next.
    const bool shown = param_bool(params, "value").value_or(session.outline.hideFormatting);
    session.outline.hideFormatting = !shown;
    return json::Value::object({{"value", shown}});
}

[[nodiscard]] Result<json::Value> outline_close(Session& session, const json::Value&)
{
    return execute(session, "view.printLayout", json::Value::object());
}

[[nodiscard]] Result<json::Value> outline_state(Session& session, const json::Value&)
{
    const auto levels = outline_levels(session);
    const auto hidden = outline_hidden(levels, outline_filter(session));
    auto level_list = json::Value::array();
    auto shown = json::Value::array();
    for (std::uint32_t i = 0; i < levels.size(); ++i) {
        level_list.push(json::Value(levels[i]));
        if (!hidden[i])
            shown.push(json::Value(i));
    }
    auto collapsed = json::Value::array();
    for (const auto& [index, key] : session.outline.collapsed)
        collapsed.push(json::Value(index));
    return json::Value::object({{"levels", std::move(level_list)},
                                {"shown", std::move(shown)},
                                {"collapsed", std::move(collapsed)},
                                {"showLevel", json::Value(session.outline.showLevel)},
                                {"firstLineOnly", session.outline.firstLineOnly},
                                {"showFormatting", !session.outline.hideFormatting}});
}

constexpr std::string_view kGroup = "Outlining › Outline Tools";
constexpr std::string_view kBlockParams = R"({"block"?: body paragraph index (default: the selection)})";
constexpr std::string_view kValueParams = R"({"value"?: bool})";

// These refuse a level they cannot use with texts of their own.
constexpr ParamSpec kLevelDecl[] = {
    {.name = "level", .type = ParamType::Any, .required = true, .min = 1, .max = 9, .description = "1-9, or \"body\""}};
constexpr ParamSpec kShowLevelDecl[] = {
    {.name = "level", .type = ParamType::Any, .required = true, .min = 1, .max = 9, .description = "1-9, or \"all\""}};
constexpr ParamSpec kBlockDecl[] = {
    {.name = "block", .type = ParamType::Count, .description = "a body paragraph's index; left out, the selection"}};
constexpr ParamSpec kValueDecl[] = {{.name = "value", .type = ParamType::Boolean, .description = "left out, it toggles"}};

// Builds a command that changes paragraph levels. It is available in any view and belongs to the
// formatting class of protection; the two move commands below reorder blocks and are written out
// without that class.
constexpr CommandSpec changing(std::string_view id, std::string_view label, HandlerFn handler,
                               std::string_view params = "{}", ParamList declared = {})
{
    return CommandSpec{id, label, kGroup, "", params, always_available, handler, true,
                       CommandTraits{.protection = ProtectionClass::Formatting}, declared};
}

// Folding and display commands change the session, not the document, so they pass false where
// `changing` passes true, and they are available only in Outline view.
constexpr CommandSpec viewing(std::string_view id, std::string_view label, std::string_view shortcut,
                              HandlerFn handler, std::string_view params = "{}", ParamList declared = {})
{
    return CommandSpec{id, label, kGroup, shortcut, params, only_in_outline_view, handler, false, {}, declared};
}

constexpr std::array kOutlineCommands = {
    changing("outline.promoteToHeading1", "Promote to Heading 1", promote_to_heading1, "{}", kNoParams),
    changing("outline.promote", "Promote", run_paragraph_command<para_promote>, "{}", kNoParams),
    changing("outline.demote", "Demote", run_paragraph_command<para_demote>, "{}", kNoParams),
    changing("outline.demoteToBody", "Demote to Body Text", demote_to_body, "{}", kNoParams),
    changing("outline.level", "Outline Level", outline_level, kLevelParams, declare_params(kLevelDecl)),
    CommandSpec{"outline.moveUp", "Move Up", kGroup, "", "{}", always_available, run_paragraph_command<para_move_up>,
                true, {}, kNoParams},
    CommandSpec{"outline.moveDown", "Move Down", kGroup, "", "{}", always_available,
                run_paragraph_command<para_move_down>, true, {}, kNoParams},
    viewing("outline.expand", "Expand", "Alt+Shift+=", outline_expand, kBlockParams, declare_params(kBlockDecl)),
    viewing("outline.collapse", "Collapse", "Alt+Shift+-", outline_collapse, kBlockParams, declare_params(kBlockDecl)),
    viewing("outline.toggle", "Expand or Collapse Heading", "", outline_toggle, kBlockParams, declare_params(kBlockDecl)),
    viewing("outline.selectSubtree", "Select Heading and Content", "", outline_select_subtree, kBlockParams,
            declare_params(kBlockDecl)),
    viewing("outline.showLevel", "Show Level", "", outline_show_level, R"({"level": 1-9 | "all"})",
            declare_params(kShowLevelDecl)),
    viewing("outline.showLevel1", "Show Level 1", "Alt+Shift+1", outline_show_fixed<1>, "{}", kNoParams),
    viewing("outline.showLevel2", "Show Level 2", "Alt+Shift+2", outline_show_fixed<2>, "{}", kNoParams),
    viewing("outline.showLevel3", "Show Level 3", "Alt+Shift+3", outline_show_fixed<3>, "{}", kNoParams),
    viewing("outline.showLevel4", "Show Level 4", "Alt+Shift+4", outline_show_fixed<4>, "{}", kNoParams),
    viewing("outline.showLevel5", "Show Level 5", "Alt+Shift+5", outline_show_fixed<5>, "{}", kNoParams),
    viewing("outline.showLevel6", "Show Level 6", "Alt+Shift+6", outline_show_fixed<6>, "{}", kNoParams),
    viewing("outline.showLevel7", "Show Level 7", "Alt+Shift+7", outline_show_fixed<7>, "{}", kNoParams),
    viewing("outline.showLevel8", "Show Level 8", "Alt+Shift+8", outline_show_fixed<8>, "{}", kNoParams),
    viewing("outline.showLevel9", "Show Level 9", "Alt+Shift+9", outline_show_fixed<9>, "{}", kNoParams),
    viewing("outline.showAll", "Show All Levels", "Alt+Shift+A", outline_show_fixed<0>, "{}", kNoParams),
    viewing("outline.firstLineOnly", "Show First Line Only", "Alt+Shift+L", outline_first_line_only, kValueParams,
            declare_params(kValueDecl)),
    viewing("outline.showFormatting", "Show Text Formatting", "", outline_show_formatting, kValueParams,
            declare_params(kValueDecl)),
    CommandSpec{"outline.close", "Close Outline View", "Outlining › Close", "", "{}", only_in_outline_view,
                outline_close, false, {}, kNoParams},
    CommandSpec{"outline.state", "Outline State", "Outlining", "", "{}", always_available, outline_state, false, {},
                kNoParams},
};

// SipHash-1-3 (Aumasson and Bernstein): one compression round per word, three finalisation rounds.
struct SipState {
    std::array<std::uint64_t, 4> v{0x736f6d6570736575ULL, 0x646f72616e646f6dULL, 0x6c7967656e657261ULL,
                                   0x7465646279746573ULL};

    // Additions wrap, as unsigned arithmetic does, and the order of the lines matters, since each
    // step reads what earlier ones wrote. A change here would give other keys, and folds already
    // held could no longer be matched by text.
    void round()
    {
        v[0] += v[1];
        v[1] = std::rotl(v[1], 13);
        v[1] ^= v[0];
        v[0] = std::rotl(v[0], 32);
        v[2] += v[3];
        v[3] = std::rotl(v[3], 16);
        v[3] ^= v[2];
        v[0] += v[3];
        v[3] = std::rotl(v[3], 21);
        v[3] ^= v[0];
        v[2] += v[1];
        v[1] = std::rotl(v[1], 17);
        v[1] ^= v[2];
        v[2] = std::rotl(v[2], 32);
    }

    void word(std::uint64_t m)
    {
        v[3] ^= m;
        round();
        v[0] ^= m;
    }
};

}

// Gives a heading's text a 64-bit key, so that its fold can be found after blocks have shifted.
// Two headings with the same text share a key, which is why an index is stored beside it.
std::uint64_t heading_key(std::string_view text)
{
    std::string bytes(text);
    // Byte 0xFF does not occur in UTF-8, so it marks the end of the text.
    bytes.push_back(static_cast<char>(0xFF));
    SipState state;
    const std::size_t whole = bytes.size() / 8 * 8;
    for (std::size_t i = 0; i < whole; i += 8) {
        std::uint64_t m = 0;
        // The first byte goes lowest, whatever byte order the machine uses. The cast through
        // unsigned char keeps bytes of 0x80 and above from being sign-extended over the others.
        for (std::size_t j = 0; j < 8; ++j)
            m |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + j])) << (8 * j);
        state.word(m);
    }
    // The top byte holds the length modulo 256, and the tail of at most 7 bytes fits below it. A
    // text of 10 bytes has 11 with the end mark: one whole word of 8, then a tail of 3 under a top
    // byte of 11. This word is hashed even when the tail is empty.
    std::uint64_t last = static_cast<std::uint64_t>(bytes.size() & 0xFF) << 56;
    for (std::size_t j = 0; whole + j < bytes.size(); ++j)
        last |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[whole + j])) << (8 * j);
    state.word(last);
    state.v[2] ^= 0xFF;
    for (int i = 0; i < 3; ++i)
        state.round();
    return state.v[0] ^ state.v[1] ^ state.v[2] ^ state.v[3];
}

std::vector<std::uint8_t> outline_levels(const Session& session)
{
    std::vector<std::uint8_t> levels;
    levels.reserve(session.document.body.size());
    const auto& sheet = *session.document.styles;
    for (const auto& block : session.document.body) {
        // Stored levels count from 0, so 0 to 8 become 1 to 9; a larger or absent level and a
        // block that is no paragraph become body text. Every block gets an entry, which keeps the
        // indices in step with the body.
        const auto* paragraph = block->paragraph();
        const auto level = paragraph ? doc::resolve_para_style(sheet, paragraph->props()).outlineLevel : std::nullopt;
        levels.push_back(level && *level < kHeadingLevels ? static_cast<std::uint8_t>(*level + 1) : kBodyTextLevel);
    }
    return levels;
}

OutlineFilter outline_filter(const Session& session)
{
    OutlineFilter filter;
    for (const auto& [index, key] : session.outline.collapsed)
        filter.collapsed.push_back(index);
    filter.showLevel = session.outline.showLevel;
    filter.firstLineOnly = session.outline.firstLineOnly;
    filter.hideFormatting = session.outline.hideFormatting;
    return filter;
}

std::vector<bool> outline_hidden(const std::vector<std::uint8_t>& levels, const OutlineFilter& filter)
{
    // A limit outside 1 to 9, such as the 0 of "Show All Levels", becomes the level of body text,
    // so that it hides nothing.
    const std::uint8_t shown = filter.showLevel >= 1 && filter.showLevel <= kHeadingLevels ? filter.showLevel
                                                                                            : kBodyTextLevel;
    std::vector<bool> hidden(levels.size(), false);
    std::optional<std::uint8_t> collapsed_at;
    for (std::uint32_t i = 0; i < levels.size(); ++i) {
        // One pass is enough, because a fold lasts until a block whose level is not deeper. With
        // levels 1, 2, body, 1 and block 0 folded, blocks 1 and 2 are hidden; block 3 ends the
        // fold and then goes through the tests below itself.
        if (collapsed_at) {
            if (levels[i] > *collapsed_at) {
                hidden[i] = true;
                continue;
            }
            collapsed_at.reset();
        }
        // A heading hidden here is not tested for a fold: its content lies deeper still and is
        // past the limit as well.
        if (levels[i] > shown) {
            hidden[i] = true;
            continue;
        }
        if (is_heading(levels[i]) && std::binary_search(filter.collapsed.begin(), filter.collapsed.end(), i))
            collapsed_at = levels[i];
    }
    return hidden;
}

// Moves the selected blocks past one visible block, with hidden content travelling along on both
// sides. No value means that the move is not the outline's to make, as outside its view or inside
// a nested block; an error means that it was refused. The checks come before the blocks are
// rotated, so a move they refuse leaves the order as it was.
std::optional<Result<json::Value>> outline_move(Session& session, int direction)
{
    const auto [start, end] = selection_range(session.selection);
    if (session.view.mode != ViewMode::Outline || !start.story.is_body() || !end.story.is_body() ||
        start.path.size() != 1 || end.path.size() != 1)
        return std::nullopt;
    const std::uint32_t first = start.path.front();
    std::uint32_t last = end.path.front();
    if (last > first && end.off == 0)
        --last;
    const auto levels = outline_levels(session);
    const auto hidden = outline_hidden(levels, outline_filter(session));
    const auto count = static_cast<std::uint32_t>(levels.size());
    // Takes in the hidden blocks after the selection, so that a folded heading moves with its
    // content.
    while (last + 1 < count && hidden[last + 1])
        ++last;

    std::uint32_t range_first = first;
    std::uint32_t range_last = last;
    std::int64_t shift = 0;
    if (direction > 0) {
        if (last + 1 >= count)
            return tl::make_unexpected(failed("already at the bottom"));
        // The neighbour below counts with its own hidden content. With block 0 selected and block
        // 1 folded over 2 and 3, `e` ends at 3 and the shift is 3, so the order becomes 1, 2, 3,
        // 0.
        std::uint32_t e = last + 1;
        while (e + 1 < count && hidden[e + 1])
            ++e;
        range_last = e;
        shift = e - last;
    } else {
        if (first == 0)
            return tl::make_unexpected(failed("already at the top"));
        // Going up, hidden blocks are skipped until one shows. With block 3 selected and block 0
        // folded over 1 and 2, `s` ends at 0 and the shift is -3.
        std::int64_t s = static_cast<std::int64_t>(first) - 1;
        while (s >= 0 && hidden[static_cast<std::size_t>(s)])
            --s;
        if (s < 0)
            return tl::make_unexpected(failed("already at the top"));
        range_first = static_cast<std::uint32_t>(s);
        shift = -static_cast<std::int64_t>(first - range_first);
    }
    auto blocks = doc::blocks_mut_at(session.document, doc::StoryRef::body(), {first});
    if (!blocks)
        return tl::make_unexpected(command_error_from_doc(blocks.error()));
    auto& list = **blocks;
    if (range_last >= list.size())
        return tl::make_unexpected(failed("bad range"));
    // The check covers the moved blocks and those they pass over, since a break in either group
    // would change sides with the other group's text.
    for (std::uint32_t i = range_first; i <= range_last; ++i) {
        const auto* paragraph = list[i]->paragraph();
        if (paragraph && paragraph->section())
            return tl::make_unexpected(failed("paragraphs don't move across a section break"));
    }
    // `rotate` makes its middle argument the new first element. Both branches swap two
    // neighbouring groups and keep the order within each.
    if (direction > 0)
        std::rotate(list.begin() + first, list.begin() + last + 1, list.begin() + range_last + 1);
    else
        std::rotate(list.begin() + range_first, list.begin() + first, list.begin() + last + 1);

    const auto new_last = static_cast<std::uint32_t>(static_cast<std::int64_t>(last) + shift);
    // Works on the order after the rotation. A position in the moved blocks travels with them;
    // another one, such as a selection end at offset 0 of the next block, goes to the start of the
    // block after the group, or to the group's end if no block follows.
    const auto remap = [&](doc::Pos& pos) {
        auto& b = pos.path.front();
        if (b >= first && b <= last) {
            b = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) + shift);
            return;
        }
        pos = new_last + 1 < list.size() ? doc::body_pos(new_last + 1, 0) : block_end_pos(session, new_last);
    };
    return settle_moved_selection(session, remap);
}

// Finds the headings tucked away in folds that the selection covers. A fold counts when its
// heading is within the selected blocks, even if its hidden content is not.
std::vector<std::pair<std::uint32_t, std::uint8_t>> hidden_headings_in_selection(const Session& session)
{
    std::vector<std::pair<std::uint32_t, std::uint8_t>> out;
    if (session.view.mode != ViewMode::Outline || session.outline.collapsed.empty() || !in_body_with_paths(session))
        return out;
    const auto [first, last] = selected_blocks(session);
    const auto levels = outline_levels(session);
    const auto hidden = outline_hidden(levels, outline_filter(session));
    for (const auto& [index, key] : session.outline.collapsed) {
        if (index < first || index > last || index >= levels.size() || !is_heading(levels[index]))
            continue;
        for (std::uint32_t i = index + 1; i < content_end(levels, index); ++i) {
            // When one folded heading lies inside another, the inner content is reached from both;
            // this check keeps each heading listed once.
            const bool listed = std::any_of(out.begin(), out.end(), [i](const auto& entry) { return entry.first == i; });
            if (is_heading(levels[i]) && hidden[i] && !listed)
                out.emplace_back(i, levels[i]);
        }
    }
    return out;
}

// Moves the folds along with their headings after the document has changed. A heading with the
// same place and text keeps its fold; otherwise the nearest free heading with the same text takes
// it, and failing that the heading now at the old index. If a paragraph is put in above a fold at
// block 5, the key is now found at block 6 and the fold moves there.
void outline_after_command(Session& session, const Selection&)
{
    if (session.outline.collapsed.empty())
        return;
    const auto levels = outline_levels(session);
    std::vector<std::optional<std::uint64_t>> keys;
    for (const auto& block : session.document.body) {
        const auto* paragraph = block->paragraph();
        keys.push_back(paragraph ? std::optional(heading_key(paragraph->text())) : std::nullopt);
    }
    const auto n = static_cast<std::uint32_t>(levels.size());
    std::set<std::uint32_t> taken;
    // A heading can be claimed once, so the folds of two headings with the same text do not merge
    // into one.
    const auto free_heading = [&](std::uint32_t i) { return i < n && is_heading(levels[i]) && !taken.contains(i); };
    std::vector<std::pair<std::uint32_t, std::uint64_t>> found;
    for (const auto& [h, key] : session.outline.collapsed) {
        std::optional<std::uint32_t> pick;
        if (free_heading(h) && keys[h] == key) {
            pick = h;
        } else {
            std::uint32_t best_distance = std::numeric_limits<std::uint32_t>::max();
            for (std::uint32_t i = 0; i < n; ++i) {
                if (!free_heading(i) || keys[i] != key)
                    continue;
                const std::uint32_t distance = i > h ? i - h : h - i;
                if (distance < best_distance)
                    best_distance = distance, pick = i;
            }
            // No free heading has the old text, so a heading retyped in its place keeps its fold;
            // its new key is stored below.
            if (!pick && free_heading(h))
                pick = h;
        }
        // With no heading left to take it, as when the heading was deleted or turned into body
        // text, the fold is dropped.
        if (!pick)
            continue;
        taken.insert(*pick);
        found.emplace_back(*pick, keys[*pick].value_or(0));
    }
    // Headings may have changed places, and the search in `outline_hidden` needs ascending
    // indices.
    std::sort(found.begin(), found.end());
    session.outline.collapsed = std::move(found);
}

std::span<const CommandSpec> outline_commands() { return kOutlineCommands; }

}
