/*
 * Finds and replaces text in the session's document. Handlers first merge their parameters into
 * the find state kept in the session, then collect matches afresh from the document, and store the
 * ranges, the current index or a new selection for the commands that follow. Replacing goes
 * through the caret's text input, or straight to the document when Replace All runs without change
 * tracking. Because the options persist, a call without parameters repeats the last search.
 * Opening the navigation pane or a dialog is just queued as an interface request.
 */
#include "engine/cmd/edit/find_replace.h"

#include "base/try.h"
#include "doc/control.h"
#include "doc/edit/edit.h"
#include "doc/story.h"
#include "engine/cmd/fields/control_checks.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/text/text_input.h"
#include "engine/find.h"
#include "engine/param_join.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <array>
#include <string>

namespace calvera::engine {

namespace {

// Caps the ranges sent back, not the search: with 250 matches the answer lists 200 and its "count"
// says 250.
constexpr std::size_t kListedMatches = 200;

// Pairs each JSON key with the option it sets, so read_find_options needs no branch per flag. A
// new flag needs an entry here and one in kFindDecl.
constexpr std::array kOptionFlags = {
    std::pair{"matchCase", &FindOptions::matchCase},     std::pair{"wholeWord", &FindOptions::wholeWord},
    std::pair{"matchPrefix", &FindOptions::matchPrefix}, std::pair{"matchSuffix", &FindOptions::matchSuffix},
    std::pair{"ignorePunct", &FindOptions::ignorePunct}, std::pair{"ignoreSpace", &FindOptions::ignoreSpace},
    std::pair{"wildcards", &FindOptions::wildcards},     std::pair{"regex", &FindOptions::regex},
    std::pair{"special", &FindOptions::special},         std::pair{"looseArabic", &FindOptions::looseArabic},
};

// Whatever a command is given stays for the next one; what it is not given keeps its last value.
void read_find_options(Session& session, const json::Value& params)
{
    FindState& state = session.find;
    // Dropped before the parameters are looked at, so even a call that changes no option makes the
    // highlights be worked out again.
    state.highlight_cache.reset();
    if (!params.is_object())
        return;
    // A member of the wrong type is passed over like a missing one, and the earlier value stays.
    if (const auto* text = params.get("text"); text && text->is_string())
        state.text = std::string(text->str());
    if (const auto* with = params.get("with"); with && with->is_string())
        state.with = std::string(with->str());
    for (const auto& [key, member] : kOptionFlags) {
        if (const auto* flag = params.get(key); flag && flag->is_bool())
            state.options.*member = flag->boolean();
    }
}

json::Value match_to_json(const FindRange& match)
{
    return json::Value::object({{"start", pos_value(match.start)}, {"end", pos_value(match.end)}});
}

json::Value matches_json(const std::vector<FindRange>& matches)
{
    json::Array list;
    for (std::size_t i = 0; i < matches.size() && i < kListedMatches; ++i)
        list.push_back(match_to_json(matches[i]));
    return json::Value(std::move(list));
}

std::vector<FindRange> ranges_of(std::vector<FindMatch> matches)
{
    // Takes the list by value so the positions can be moved out; the replacement texts are
    // dropped, as the find state keeps ranges alone.
    std::vector<FindRange> out;
    out.reserve(matches.size());
    for (auto& match : matches)
        out.push_back({std::move(match.start), std::move(match.end)});
    return out;
}

// Equal positions count as "at or after", which lets a match that directly touches the selection
// be the next one.
bool at_or_after(const doc::Pos& a, const doc::Pos& b) { return !pos_before(a, b); }

[[nodiscard]] Result<json::Value> step_to_match(Session& session, int direction)
{
    // Searches again on every step, since the text may have changed after the last search. The
    // story is the one holding the focus, not always the main text.
    auto found = TRY(collect_matches(session, session.selection.focus.story, false));
    FindState& state = session.find;
    state.matches = ranges_of(std::move(found));
    // By now the stored matches are already emptied, but the selection and the current index are
    // left as they were.
    if (state.matches.empty())
        return tl::make_unexpected(CommandError::failed("no matches"));
    // Named references, not a structured binding: the lambdas below use them.
    const auto range = selection_range(session.selection);
    const doc::Pos& start = range.first;
    const doc::Pos& end = range.second;
    std::size_t index = 0;
    if (direction > 0) {
        // Looks for the first match starting at or after the selection's end and wraps to the
        // first of all. With matches at 0-3, 5-8 and 10-13 and 5-8 selected, 10-13 is next; from
        // 10-13 it goes back to 0-3.
        const auto next = std::find_if(state.matches.begin(), state.matches.end(),
                                       [&](const FindRange& m) { return at_or_after(m.start, end); });
        index = next == state.matches.end() ? 0 : static_cast<std::size_t>(next - state.matches.begin());
    } else {
        // Preset to the last match, which is the wrap-around when nothing ends before the
        // selection.
        index = state.matches.size() - 1;
        for (std::size_t i = state.matches.size(); i-- > 0;) {
            // Going backwards, takes the nearest match ending at or before the selection's start.
            // With 5-8 selected out of 0-3, 5-8 and 10-13, that is 0-3; with 0-3 selected none
            // qualifies and 10-13 stays chosen.
            if (!pos_before(start, state.matches[i].end)) {
                index = i;
                break;
            }
        }
    }
    state.current = index;
    session.selection = Selection{state.matches[index].start, state.matches[index].end};
    return json::Value::object({{"index", index}, {"count", state.matches.size()}});
}

[[nodiscard]] Result<json::Value> edit_find(Session& session, const json::Value& params)
{
    read_find_options(session, params);
    const json::Value* text = param_member(params, "text");
    FindState& state = session.find;
    // Without a text this only brings up the search pane. Options given along with it have been
    // stored already, and the count is that of the previous search.
    if (!text || !text->is_string()) {
        session.view.navPane = true;
        session.interface_requests.push_back(json::Value::object({{"focus", "navSearch"}}));
        return json::Value::object({{"count", state.matches.size()}});
    }
    state.matches = ranges_of(TRY(collect_matches(session, session.selection.focus.story, false)));
    const doc::Pos& focus = session.selection.focus;
    // Measured from the focus, not from the selection's end as in step_to_match, so a match
    // starting right at the caret is taken.
    const auto next = std::find_if(state.matches.begin(), state.matches.end(),
                                   [&](const FindRange& m) { return at_or_after(m.start, focus); });
    // Also gives 0 when there are no matches, so the index must not be used before the emptiness
    // check below. Finding nothing is a normal answer with count 0 here, while stepping fails.
    state.current = next == state.matches.end() ? 0 : static_cast<std::size_t>(next - state.matches.begin());
    if (!state.matches.empty())
        session.selection = Selection{state.matches[state.current].start, state.matches[state.current].end};
    return json::Value::object({{"count", state.matches.size()}, {"matches", matches_json(state.matches)}});
}

[[nodiscard]] Result<json::Value> edit_advanced_find(Session& session, const json::Value& params)
{
    const json::Value* text = param_member(params, "text");
    const json::Value* highlight = param_member(params, "highlight");
    // Returns before the options are read: a call with, say, only matchCase opens the dialog and
    // leaves the stored options alone. Giving "highlight" by itself is enough to run a search with
    // the last text.
    if (!(text && text->is_string()) && !highlight) {
        session.interface_requests.push_back(json::Value::object({{"open", "find"}}));
        return json::Value::object({{"count", session.find.matches.size()}});
    }
    // Stored before "in" is checked, so the options stay even if the scope is then refused.
    read_find_options(session, params);
    const json::Value* in = param_member(params, "in");
    const std::string_view where = in && in->is_string() ? in->str() : std::string_view("main");
    // Named references, not a structured binding: the lambdas below use them.
    const auto range = selection_range(session.selection);
    const doc::Pos& start = range.first;
    const doc::Pos& end = range.second;
    // The default story reference is what "main" searches, wherever the caret is; only "selection"
    // replaces it with the selection's own story.
    doc::StoryRef story{};
    const bool in_selection = where == "selection";
    if (in_selection) {
        if (session.selection.collapsed())
            return tl::make_unexpected(CommandError::bad_params("`in: selection` needs a selection"));
        story = start.story;
    } else if (where != "main") {
        return tl::make_unexpected(
            CommandError::bad_params("`in` is main or selection, not `" + std::string(where) + "`"));
    }
    // The whole story is searched even for a selection; the matches outside are removed
    // afterwards.
    auto found = ranges_of(TRY(collect_matches(session, story, false)));
    if (in_selection) {
        // Keeps matches lying wholly inside. For a selection of 4-12, matches at 2-5 and 11-14 go
        // because they cross an edge, and 5-8 stays.
        std::erase_if(found, [&](const FindRange& m) { return pos_before(m.start, start) || pos_before(end, m.end); });
    }
    FindState& state = session.find;
    // Left out, highlighting stays as it was last set, and the answer reports that state.
    if (highlight && highlight->is_bool()) {
        state.highlight = highlight->boolean();
        state.highlight_cache.reset();
    }
    // The selection is not moved here, unlike in edit.find.
    state.current = 0;
    state.matches = std::move(found);
    return json::Value::object({{"count", state.matches.size()},
                                {"matches", matches_json(state.matches)},
                                {"highlight", state.highlight}});
}

[[nodiscard]] Result<json::Value> edit_find_next(Session& session, const json::Value& params)
{
    read_find_options(session, params);
    return step_to_match(session, 1);
}

[[nodiscard]] Result<json::Value> edit_find_previous(Session& session, const json::Value& params)
{
    read_find_options(session, params);
    return step_to_match(session, -1);
}

[[nodiscard]] Result<json::Value> edit_replace(Session& session, const json::Value& params)
{
    read_find_options(session, params);
    const doc::StoryRef story = session.selection.focus.story;
    // Passing true asks for the replacement texts too; they are dereferenced below, so this search
    // must not be made with false.
    const auto found = TRY(collect_matches(session, story, true));
    // Named references, not a structured binding: the lambdas below use them.
    const auto range = selection_range(session.selection);
    const doc::Pos& start = range.first;
    const doc::Pos& end = range.second;
    // Replaces only when the selection is exactly one match. Otherwise nothing is changed and the
    // call just selects the next match, so a first Replace usually finds and a second one
    // replaces.
    const auto selected = std::find_if(found.begin(), found.end(),
                                       [&](const FindMatch& m) { return m.start == start && m.end == end; });
    if (selected != found.end())
        TRY(insert_text_at_caret(session, *selected->replacement, EndLists::No));
    // The next match is selected for the next Replace; finding none is no failure of this one.
    (void)step_to_match(session, 1);
    // Counted anew on the changed document. A replacement that contains the search text is counted
    // as well: replacing "a" by "aa" leaves more matches than before.
    const auto remaining = TRY(collect_matches(session, story, false));
    return json::Value::object({{"remaining", remaining.size()}});
}

// Without tracking, a replacement takes the formatting of the text it replaces, and each paragraph
// mark in it splits the paragraph.
[[nodiscard]] Result<void> replace_untracked(doc::Document& document, const FindMatch& match)
{
    // Read before the deletion, which takes away the text whose formatting is wanted. If no
    // paragraph is found, the default properties are used.
    doc::CharProps props;
    if (const auto* paragraph = doc::paragraph_at(document, match.start.story, match.start.path))
        props = run_props_holding(*paragraph, match.start.off);
    doc::Pos at = TRY(delete_range(document, match.start, match.end));
    const std::string_view replacement = *match.replacement;
    std::size_t piece_start = 0;
    bool first = true;
    // The bound is inclusive so that a mark at the very end still gets its split. For "a\r" the
    // first round inserts "a" and moves to 2, the text's length; the second splits, finds an empty
    // piece and stops. An empty replacement runs once and inserts nothing, leaving a plain
    // deletion.
    while (piece_start <= replacement.size()) {
        std::size_t cut = replacement.size();
        std::size_t cut_length = 0;
        for (std::size_t i = piece_start; i < replacement.size(); ++i) {
            if (replacement[i] == '\r') {
                cut = i;
                cut_length = 1;
                break;
            }
            // These three bytes are U+2029, the paragraph separator, in UTF-8. Near the end of the
            // text, compare sees fewer than three bytes and simply does not match.
            if (replacement.compare(i, 3, "\xE2\x80\xA9") == 0) {
                cut = i;
                cut_length = 3;
                break;
            }
        }
        // Split before each piece except the first, so "a\rb" yields one split, between the two
        // letters. The position is carried on from each edit, because the next piece belongs in
        // the new paragraph.
        if (!first)
            at = TRY(doc::split_paragraph_at(document, at));
        first = false;
        const std::string_view piece = replacement.substr(piece_start, cut - piece_start);
        if (!piece.empty())
            at = TRY(doc::insert_text_at(document, at, piece, props));
        // No mark was found, so this was the last piece.
        if (cut_length == 0)
            break;
        piece_start = cut + cut_length;
    }
    return {};
}

[[nodiscard]] Result<json::Value> edit_replace_all(Session& session, const json::Value& params)
{
    read_find_options(session, params);
    const doc::StoryRef story = session.selection.focus.story;
    const auto found = TRY(collect_matches(session, story, true));
    // Each lock check walks the story's controls; a story without any needs none of them.
    const bool has_controls = !doc::content_controls_in_story(session.document, story).empty();
    // All matches are checked before any is replaced, so that one locked control refuses the
    // command while the document is still untouched.
    for (std::size_t i = 0; has_controls && i < found.size(); ++i) {
        if (auto locked = check_content_control_locks(session, found[i].start, found[i].end); !locked) {
            // The reason goes to the status line as well as to the caller.
            session.status_message = locked.error().message();
            return tl::make_unexpected(locked.error());
        }
    }
    const bool tracking = session.document.settings->trackChanges;
    // From the last match to the first, so that the positions of the ones not yet replaced stay.
    for (auto match = found.rbegin(); match != found.rend(); ++match) {
        // Tracked replacements go through the selection and the same text input as edit.replace.
        // The untracked way edits the document directly and leaves the selection alone.
        if (tracking) {
            session.selection = Selection{match->start, match->end};
            TRY(insert_text_at_caret(session, *match->replacement, EndLists::No));
        } else {
            if (auto replaced = replace_untracked(session.document, *match); !replaced)
                return tl::make_unexpected(replaced.error());
        }
    }
    // Needed since direct edits may shorten or split the paragraphs the selection points into,
    // leaving its positions out of range.
    clamp_selection(session);
    // No match at all is also a success and reports 0 replacements.
    session.status_message = "All done. We made " + std::to_string(found.size()) + " replacements.";
    return json::Value::object({{"replaced", found.size()}});
}

[[nodiscard]] Result<json::Value> edit_find_replace(Session& session, const json::Value& params)
{
    const json::Value* tab = param_member(params, "tab");
    // A missing tab, or one that is not a string, means "replace"; any other unknown name is
    // refused below.
    const std::string name(tab && tab->is_string() ? tab->str() : std::string_view("replace"));
    if (name != "find" && name != "replace" && name != "goto")
        return tl::make_unexpected(CommandError::bad_params("`tab` is find, replace or goto, not `" + name + "`"));
    session.interface_requests.push_back(json::Value::object({{"open", name}}));
    return json::Value::object({{"open", name}});
}

constexpr std::string_view kFindParams =
    R"({"text": string, "matchCase"?: bool, "wholeWord"?: bool, "matchPrefix"?: bool, "matchSuffix"?: bool, "ignorePunct"?: bool, "ignoreSpace"?: bool, "wildcards"?: bool, "special"?: bool (^p ^t ^# … codes, default true), "regex"?: bool})";
constexpr std::string_view kAdvancedFindParams =
    R"({"text"?: string, …options of edit.find, "in"?: "main|selection", "highlight"?: bool})";
constexpr std::string_view kStepParams = R"({"text"?: string, "matchCase"?: bool, "wholeWord"?: bool, "regex"?: bool})";
constexpr std::string_view kReplaceParams = R"({"text": string, "with": string, …options of edit.replaceAll})";
constexpr std::string_view kFindReplaceParams = R"({"tab"?: "find|replace|goto" (default replace)})";
constexpr std::string_view kReplaceAllParams =
    R"({"text": string, "with": string (^p ^t ^& ^c …; \\1 with wildcards), …options of edit.find})";

// Every option given stays for the next search; one left out keeps its last value.
constexpr ParamSpec kFindDecl[] = {
    {.name = "text", .type = ParamType::String, .description = "what to look for; left out, the last one"},
    {.name = "with", .type = ParamType::String, .description = "the replacement; left out, the last one"},
    {.name = "matchCase", .type = ParamType::Boolean},
    {.name = "wholeWord", .type = ParamType::Boolean},
    {.name = "matchPrefix", .type = ParamType::Boolean},
    {.name = "matchSuffix", .type = ParamType::Boolean},
    {.name = "ignorePunct", .type = ParamType::Boolean},
    {.name = "ignoreSpace", .type = ParamType::Boolean},
    {.name = "wildcards", .type = ParamType::Boolean},
    {.name = "regex", .type = ParamType::Boolean},
    {.name = "special", .type = ParamType::Boolean},
    {.name = "looseArabic", .type = ParamType::Boolean},
};
// The same two names are tested in edit_advanced_find, so a new scope has to be added in both
// places.
constexpr std::string_view kFindScopes[] = {"main", "selection"};
constexpr ParamSpec kAdvancedFindOwn[] = {
    {.name = "in", .type = ParamType::String, .choices = kFindScopes},
    {.name = "highlight", .type = ParamType::Boolean, .description = "highlight every match"},
};
// Advanced Find takes every option of Find and its own two.
constexpr auto kAdvancedFindDecl = join_params(kFindDecl, kAdvancedFindOwn);
// Must agree with the names edit_find_replace accepts.
constexpr std::string_view kFindTabs[] = {"find", "replace", "goto"};
// Other tabs are refused.
constexpr ParamSpec kFindReplaceDecl[] = {
    {.name = "tab", .type = ParamType::String, .fallback = "\"replace\"", .choices = kFindTabs}};

// The flag after each handler is true for edit.replace and edit.replaceAll alone, the two commands
// here that change the document's text. Most entries share kFindDecl, so the stepping commands
// also accept and store "with" and every option flag, though their parameter text names just a
// few.
constexpr std::array kFindReplaceCommands = {
    CommandSpec{"edit.find", "Find", "Home › Editing", "Mod+F", kFindParams, always_available, edit_find, false, {},
                declare_params(kFindDecl)},
    CommandSpec{"edit.advancedFind", "Advanced Find", "Home › Editing › Find", "", kAdvancedFindParams,
                always_available, edit_advanced_find, false, {}, declare_params(kAdvancedFindDecl)},
    CommandSpec{"edit.findNext", "Find Next", "Home › Editing › Find", "Mod+G / F3 / Shift+F4 / Mod+PageDown",
                kStepParams, always_available, edit_find_next, false, {}, declare_params(kFindDecl)},
    CommandSpec{"edit.findPrevious", "Find Previous", "Home › Editing › Find", "Mod+PageUp", kStepParams,
                always_available, edit_find_previous, false, {}, declare_params(kFindDecl)},
    CommandSpec{"edit.replace", "Replace", "Home › Editing", "", kReplaceParams, always_available, edit_replace,
                true, {}, declare_params(kFindDecl)},
    CommandSpec{"edit.findReplace", "Find and Replace", "Home › Editing", "Mod+H", kFindReplaceParams,
                always_available, edit_find_replace, false, {}, declare_params(kFindReplaceDecl)},
    CommandSpec{"edit.replaceAll", "Replace All", "Home › Editing › Replace", "", kReplaceAllParams,
                always_available, edit_replace_all, true, {}, declare_params(kFindDecl)},
};

}

// Points into a constant table with static storage, so callers may keep the span.
std::span<const CommandSpec> find_replace_commands() { return kFindReplaceCommands; }

}
