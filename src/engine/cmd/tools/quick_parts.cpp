/*
 * Keeps pieces of the document under names for reuse and searches the command table by words.
 * Quick Parts copy the selection into `session.quick_parts` and put a stored fragment back at the
 * insertion point, moving the caret behind it. The search splits the query into lower-case words
 * and tests each command against all of them. The two halves share no state, and each hands out
 * its own list of commands.
 */
#include "engine/cmd/tools/quick_parts.h"

#include "base/case_map.h"
#include "base/try.h"
#include "doc/edit/fragment.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/command_table.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

namespace {

// Bounds the length of the answer; the search stops at this many matches and does not count the
// rest.
constexpr std::size_t kMaxSearchMatches = 50;

// Only the names are answered; the content stays in the session.
json::Value part_names(const Session& session)
{
    json::Value names = json::Value::array();
    for (const auto& [name, content] : session.quick_parts)
        names.push(json::Value(name));
    return json::Value::object({{"parts", std::move(names)}});
}

// Save, delete and insert, in that order, all in one call; what ran before a failing step stays.
[[nodiscard]] Result<json::Value> quick_parts(Session& session, const json::Value& params)
{
    if (const auto save = param_str(params, "save")) {
        if (session.selection.collapsed())
            return tl::make_unexpected(CommandError::failed("select the content to save"));
        // The focus lies before the anchor when the selection was made backwards, and the copy
        // needs its start first.
        const doc::OrderedRange range = doc::ordered_range(session.selection.anchor, session.selection.focus);
        // Saving under a name already in use replaces that entry.
        session.quick_parts.insert_or_assign(std::string(*save),
                                             doc::copy_range(session.document, range.start, range.end));
    }
    // Deleting an unknown name is no error, whereas inserting one is. A call that saves, deletes
    // and inserts the same name therefore fails at the insertion.
    if (const auto remove = param_str(params, "delete")) {
        if (const auto found = session.quick_parts.find(*remove); found != session.quick_parts.end())
            session.quick_parts.erase(found);
    }
    if (const auto insert = param_str(params, "insert")) {
        const auto found = session.quick_parts.find(*insert);
        if (found == session.quick_parts.end())
            return tl::make_unexpected(CommandError::failed("no Quick Part `" + std::string(*insert) + "`"));
        // Copied before `insertion_point` is given the whole session, so the insertion does not
        // depend on the stored entry staying in place.
        const doc::Fragment content = found->second;
        const doc::Pos at = TRY(insertion_point(session));
        const doc::Pos after = TRY(doc::insert_blocks_at(session.document, at, content));
        // Without this the selection would still hold positions from before the insertion.
        session.selection = selection_caret(after);
    }
    return part_names(session);
}

// Cuts at blanks, tabs and line breaks, and lowers each word just as the command texts are
// lowered. "  Insert  Table" skips to 2, takes 2 to 8, skips to 10 and takes the rest, giving
// "insert" and "table".
std::vector<std::string> query_words(std::string_view query)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < query.size()) {
        while (at < query.size() && (query[at] == ' ' || query[at] == '\t' || query[at] == '\n' || query[at] == '\r'))
            ++at;
        std::size_t end = at;
        while (end < query.size() && query[end] != ' ' && query[end] != '\t' && query[end] != '\n' && query[end] != '\r')
            ++end;
        // After trailing blanks `at` is already at the end and `end` equals it; the test keeps an
        // empty word, which would match everything, out of the list.
        if (end > at)
            words.push_back(base::unicode_lower(query.substr(at, end - at)));
        at = end;
    }
    return words;
}

// Every word inside the label, the ribbon place or the id; the three are joined by blanks, which no
// word holds, so a word never spans two of them.
bool command_matches_query(const std::vector<std::string>& words, const CommandSpec& spec)
{
    // For the label "Quick Parts" in "Insert › Text", the words "text" and "quick" both match in
    // any order, and so does a part of a word such as "art".
    const std::string text =
        base::unicode_lower(std::string(spec.label) + " " + std::string(spec.group) + " " + std::string(spec.id));
    for (const std::string& word : words)
        if (text.find(word) == std::string::npos)
            return false;
    return true;
}

// No query at all asks the interface to open the search box, while a query of blanks only gives an
// empty list and opens nothing.
[[nodiscard]] Result<json::Value> search_commands(Session& session, const json::Value& params)
{
    json::Value matches = json::Value::array();
    const auto query = param_str(params, "query");
    if (!query) {
        session.interface_requests.push_back(json::Value::object({{"open", "commands"}}));
        return json::Value::object({{"matches", std::move(matches)}});
    }
    const std::vector<std::string> words = query_words(*query);
    // An empty word list would match every command, so it has to be answered before the loop. The
    // table may also be unset here.
    if (words.empty() || !session.commands)
        return json::Value::object({{"matches", std::move(matches)}});
    std::size_t found = 0;
    // Matches come in table order, without ranking, so the cap keeps the first ones in the table
    // and not the best ones.
    for (const CommandSpec& spec : session.commands->specs) {
        if (!command_matches_query(words, spec))
            continue;
        matches.push(json::Value::object({{"id", std::string(spec.id)},
                                          {"label", std::string(spec.label)},
                                          {"location", std::string(spec.group)},
                                          {"shortcut", std::string(spec.shortcut)}}));
        if (++found == kMaxSearchMatches)
            break;
    }
    return json::Value::object({{"matches", std::move(matches)}});
}

constexpr ParamSpec kSearchParams[] = {
    {.name = "query", .type = ParamType::String, .description = "words to find; left out, the Search box opens"}};
// Saving comes first, then deleting, then inserting.
constexpr ParamSpec kQuickPartsParams[] = {
    {.name = "save", .type = ParamType::String, .description = "a name to keep the selection under"},
    {.name = "delete", .type = ParamType::String, .description = "the name of an entry to remove"},
    {.name = "insert", .type = ParamType::String, .description = "the name of an entry to insert"},
};

constexpr std::array kToolsSearchCommands = {
    CommandSpec{"tools.search", "Search", "Title Bar", "Alt+Q",
                R"({"query"?: string} → {matches: [{id, label, location, shortcut}]} (every word of the query in the label, location or id; at most 50); no query opens the Search box)",
                always_available, search_commands, false, {}, declare_params(kSearchParams)},
};

// Both commands use one handler and one store, so a part saved through either can be inserted or
// deleted through the other.
constexpr std::array kQuickPartsCommands = {
    CommandSpec{"insert.quickParts", "Quick Parts", "Insert › Text", "",
                R"({"save"?: name (from the selection), "insert"?: name, "delete"?: name} → list)", always_available,
                quick_parts, true, {}, declare_params(kQuickPartsParams)},
    CommandSpec{"insert.autoText", "AutoText", "Insert › Text › Quick Parts", "Alt+F3",
                R"({"save"?: name, "insert"?: name, "delete"?: name})", always_available, quick_parts, true, {},
                declare_params(kQuickPartsParams)},
};

}

// Both spans view constant arrays of static lifetime, so callers may keep them.
std::span<const CommandSpec> tools_search_commands() { return kToolsSearchCommands; }
std::span<const CommandSpec> quick_parts_commands() { return kQuickPartsCommands; }

}
