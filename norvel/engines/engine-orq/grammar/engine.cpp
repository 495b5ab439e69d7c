/*
 * Builds the engine the grammar checker works from, out of a pack file, a resource folder and the
 * rule table in the program. Loading is one straight sequence that returns at the first error, so
 * a caller gets either a complete engine or a text and never a half-filled one. The allow-list is
 * read first because it decides which rows of the table are compiled later, and the pack must pass
 * its check before the provider opens it. The remaining parts are moved into the same
 * GrammarEngine as they become ready.
 */
#include "engines/engine-orq/grammar/engine.h"

#include "engines/engine-orq/grammar/pack_check.h"
#include "engines/engine-orq/grammar/rule_table.h"

#include "base/resource_dir.h"
#include "base/utf8.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace calvera::orq::grammar {

namespace {

// Wraps a text as the error side, so that one return statement fits the expected type of the
// loader.
tl::unexpected<std::string> fail(std::string text) { return tl::make_unexpected(std::move(text)); }

// Puts exactly one separator between the parts when the folder ends in at most one: "/data" and
// "/data/" joined with "a.json" both give "/data/a.json". An empty folder gives the relative path
// unchanged, without a leading slash that would turn it into an absolute path.
std::string join(const std::string& folder, std::string_view relative)
{
    if (folder.empty())
        return std::string(relative);
    return folder.ends_with('/') ? folder + std::string(relative) : folder + "/" + std::string(relative);
}

// The last component as text; ".." and a trailing separator have none.
std::string file_name_text(const std::string& path)
{
    const std::filesystem::path p(path);
    const std::string name = p.filename().string();
    // For "packs/ar.db" the name is "ar.db", for "packs/" it is empty and for "packs/.." it is
    // "..". The last two name no file, so the result is empty.
    if (name.empty() || name == "." || name == "..")
        return {};
    // Path bytes need not be valid UTF-8, so the name is decoded lossily and is meant for display,
    // not for opening the file again.
    return base::utf8::decode_lossy(name);
}

}

// The order matters in two places: the allow-list comes before the rules it filters, and the pack
// check comes before the provider functions that read the same path. Each later step returns its
// own error text, with a prefix such as "open pack" or "rules:" where the bare text would not tell
// which step failed.
tl::expected<GrammarEngine, std::string> load_grammar_engine(const std::string& pack_path, const std::string& resource_dir)
{
    GrammarEngine engine;
    // This call has no error branch. Whatever went wrong stays in the status kept in the engine,
    // and an empty allowed set simply makes both loops over the rules below do nothing.
    engine.allowlist = load_grammar_allowlist(resource_dir);
    const std::set<std::string> allowed = engine.allowlist.allowed;
    engine.allowlist_path = base::utf8::decode_lossy(join(resource_dir, kAllowlistRelativePath));
    engine.allowlist_digest = engine.allowlist.digest;

    // The check opens and closes the file by itself, so a pack that is turned down never reaches
    // the provider, and its text is passed on unchanged.
    if (auto usable = check_grammar_pack_shippable(pack_path); !usable)
        return fail(std::move(usable).error());

    // The clock starts after the allow-list and the pack check, so load_ms covers opening the
    // pack, the valence, the closed lists and compiling the rules, but not those first two steps.
    const auto start = std::chrono::steady_clock::now();
    // Only the error texts use the decoded form; the files are opened with the original bytes of
    // pack_path.
    const std::string shown = base::utf8::decode_lossy(pack_path);
    auto pack = provider::open_orq_pack(pack_path);
    if (!pack)
        return fail(fmt::format("open pack {}: {}", shown, pack.error()));
    engine.pack = std::move(*pack);
    auto valence = provider::load_verb_valence(pack_path);
    if (!valence)
        return fail(fmt::format("open valence {}: {}", shown, valence.error()));
    engine.verb_valence = std::move(*valence);
    auto closed = roles::load_closed_lists();
    if (!closed)
        return fail(std::move(closed).error());
    // The lists are shared as const, so whoever copies the pointer reads the same lists and keeps
    // them alive.
    engine.closed_lists = std::make_shared<const roles::ClosedLists>(std::move(*closed));

    // The whole table is parsed even when no rule is allowed, so malformed JSON in it fails the
    // load whatever the allow-list holds.
    auto rows = parse_rule_table(embedded_rule_table());
    if (!rows)
        return fail("rules: " + rows.error().message());
    // An allowed id without a row fails the load instead of being dropped, so a misspelt id cannot
    // silently switch a rule off. The table goes from RL-AR-NAHW-0119 to RL-AR-NAHW-0121, so
    // allowing RL-AR-NAHW-0120 ends with "allowlist: unknown rule RL-AR-NAHW-0120". The set is
    // sorted, so with several unknown ids the first in text order is the one named.
    for (const auto& id : allowed) {
        const bool known = std::any_of(rows->begin(), rows->end(), [&](const RuleRow& row) { return row.id == id; });
        if (!known)
            return fail("allowlist: unknown rule " + id);
    }
    // Walking the table and not the allow-list keeps the compiled rules in table order, however
    // the allow-list file is sorted.
    for (const auto& row : *rows) {
        if (!allowed.contains(row.id))
            continue;
        // Only allowed rows get this far, so an error in the rule text of a row that is not
        // allowed does not stop the load. An error in an allowed row does, and its text starts
        // with the id of the row.
        auto condition = rules::parse_rule_expression(row.condition);
        if (!condition)
            return fail(fmt::format("{}: {}", row.id, condition.error().display()));
        auto actions = rules::parse_rule_actions(row.action);
        if (!actions)
            return fail(fmt::format("{}: {}", row.id, actions.error().display()));
        // The row is const here, so its texts are copied, while the parsed condition and actions
        // are moved because nothing needs them afterwards.
        engine.rules.push_back(CompiledRule{row.id, row.name_en, row.message_ar, row.severity, std::move(*condition), std::move(*actions)});
    }
    engine.pack_name = file_name_text(pack_path);
    engine.switches = provider::default_rule_switches();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The cast to milliseconds cuts off the fraction: a load of 1.9 ms is stored as 1, and one
    // below a millisecond as 0.
    engine.load_ms = static_cast<unsigned __int128>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    return engine;
}

// When no resource folder is found, the empty string is passed on. The join above then leaves the
// allow-list path relative, and loading goes on instead of failing here.
tl::expected<GrammarEngine, std::string> load_default_grammar_engine(const std::string& pack_path)
{
    return load_grammar_engine(pack_path, base::current_resource_dir().value_or(std::string()));
}

}
