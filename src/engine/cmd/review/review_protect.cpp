/*
 * Carries out the document's editing restrictions: the mode of protection, the locked styles and
 * the ranges that stay editable. restrict_editing sorts a request into one of these tasks, and
 * where it succeeds it answers with protection_state. An exception lives in the text as a start
 * and an end object with one id, while the mode and the password hash are in the document
 * settings. restrict_editing changes exceptions and locked styles only while no protection is set,
 * so a caller prepares them first and turns protection on afterwards.
 */
#include "engine/cmd/review/review.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/control.h"
#include "doc/edit/edit.h"
#include "doc/range.h"
#include "doc/inline_object.h"
#include "doc/story.h"
#include "docx/package/protection_hash.h"
#include "engine/cmd/review/review_internal.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/protection.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace calvera::engine {

namespace {

constexpr std::uint32_t kPasswordSpins = 100000;
constexpr std::size_t kMaxLockedStyles = 10000;

// A missing member and one that isn't a string both give an empty text, which the callers take as
// no password.
std::string text_param(const json::Value& params, std::string_view key)
{
    const auto* value = params.get(key);
    return value && value->is_string() ? std::string(value->str()) : std::string();
}

// Marks of an exception can stand outside the body, so a search for them has to go through the
// parts as well.
std::vector<doc::StoryRef> every_story(const doc::Document& document)
{
    std::vector<doc::StoryRef> stories{doc::StoryRef::body()};
    for (const auto& entry : *document.parts)
        stories.push_back(doc::StoryRef::part(entry.first));
    return stories;
}

[[nodiscard]] Result<void> add_exception(Session& session)
{
    const auto [start, end] = selection_range(session.selection);
    if (start == end)
        return tl::make_unexpected(CommandError::bad_params("select the text that stays editable"));
    const auto ranges = permission_ranges(session.document);
    std::uint32_t id = 0;
    if (!ranges.empty()) {
        std::uint32_t largest = 0;
        for (const auto& range : ranges)
            largest = std::max(largest, range.id);
        // One above the largest id in use: ids 0 and 4 give 5, and a document without ranges
        // starts at 0.
        id = largest == std::numeric_limits<std::uint32_t>::max() ? largest : largest + 1;
    }
    // The end goes in first. Inserting the start mark first would push the end along when both are
    // in one paragraph, and `end` would point too early.
    TRY(doc::insert_object_at(session.document, end, doc::InlineObject(doc::InlineObject::PermEnd{id}), {}));
    const auto after_start = TRY(doc::insert_object_at(
        session.document, start, doc::InlineObject(doc::InlineObject::PermStart{id, "everyone", ""}), {}));
    // The start mark has moved the end by its three UTF-8 bytes if they share a paragraph. For a
    // selection from 2 to 7 the text now runs from 5 to 10, so the focus becomes 10, just before
    // the end mark.
    doc::Pos focus = end;
    if (focus.story == start.story && focus.path == start.path)
        focus.off += doc::kObjectReplacementUtf8.size();
    session.selection = Selection{after_start, focus};
    return {};
}

}

// Works in two passes: the ids of the ranges to drop are gathered first, then the marks with those
// ids are deleted wherever they stand, so both halves of a pair go.
Result<void> remove_exceptions(Session& session, bool all)
{
    const auto [start, end] = selection_range(session.selection);
    std::set<std::uint32_t> chosen;
    for (const auto& range : permission_ranges(session.document)) {
        // Touching is enough: for a range from 5 to 10 a caret at 10 chooses it and one at 11
        // doesn't.
        const bool touches = range.start.story == start.story && !pos_before(end, range.start) &&
                             !pos_before(range.end, start);
        if (all || touches)
            chosen.insert(range.id);
    }
    if (chosen.empty())
        return {};
    auto& document = session.document;
    for (const auto story : every_story(document)) {
        for (const auto& path : doc::story_paragraph_paths(document, story)) {
            const auto* paragraph = doc::paragraph_at(document, story, path);
            if (!paragraph)
                continue;
            // The offsets are copied out before any deletion, since deleting changes the very
            // objects this walk goes over.
            std::vector<std::uint64_t> offsets;
            for (const auto& [offset, object] : paragraph_objects(*paragraph)) {
                const auto* s = std::get_if<doc::InlineObject::PermStart>(&object->value);
                const auto* e = std::get_if<doc::InlineObject::PermEnd>(&object->value);
                if ((s && chosen.contains(s->id)) || (e && chosen.contains(e->id)))
                    offsets.push_back(offset);
            }
            if (offsets.empty())
                continue;
            // Write access is asked for only where a mark was found, which leaves the other
            // paragraphs untouched.
            auto* target = TRY(doc::paragraph_mut_at(document, story, path));
            // Going from back to front keeps the remaining offsets valid: with marks at 2 and 10,
            // bytes 10 to 13 go first and 2 to 5 are still right.
            for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
                TRY(doc::delete_in_paragraph(*target, *it, *it + doc::kObjectReplacementUtf8.size()));
        }
    }
    // The paragraphs have become shorter, so an end of the selection may lie beyond its text.
    clamp_selection(session);
    return {};
}

json::Value protection_state(const Session& session)
{
    const auto& document = session.document;
    const auto& settings = *document.settings;
    json::Array regions;
    for (const auto& range : permission_ranges(document)) {
        // Only ranges that this session's author may edit are listed, so `exceptions` counts the
        // regions open to this user and not all in the document.
        if (user_may_edit(range, session.author))
            regions.push_back(json::Value::object({{"start", pos_value(range.start)}, {"end", pos_value(range.end)}}));
    }
    json::Array locked;
    for (const auto& style : document.styles->styles) {
        if (style.locked)
            locked.emplace_back(std::string_view(style.id));
    }
    // Taken before `regions` is moved into the reply, after which its size could no longer be
    // relied on.
    const auto exceptions = static_cast<std::uint64_t>(regions.size());
    return json::Value::object({
        {"exceptions", json::Value(exceptions)},
        {"formFields", json::Value(doc::editable_control_count(document))},
        {"formatting", settings.protectFormatting},
        {"lockedStyles", json::Value(std::move(locked))},
        {"password", !settings.protectHash.empty()},
        {"protection", settings.protection ? json::Value(std::string_view(*settings.protection)) : json::Value()},
        {"regions", json::Value(std::move(regions))},
    });
}

Result<json::Value> stop_protection(Session& session, std::string_view password)
{
    const auto& settings = *session.document.settings;
    if (settings.protection) {
        switch (docx::verify_protection_password(settings.protectHash, password)) {
        // Without a stored hash there is nothing to compare, so any password, even an empty one,
        // ends the protection.
        case docx::ProtectionCheck::NoHash:
        case docx::ProtectionCheck::Match:
            break;
        case docx::ProtectionCheck::Mismatch:
            return tl::make_unexpected(CommandError::bad_params(
                password.empty() ? "type the document's password to stop protection" : "the password is incorrect"));
        case docx::ProtectionCheck::Unsupported:
            return tl::make_unexpected(CommandError::not_available("This password type isn't supported"));
        }
    }
    // All three settings are cleared together, so no old hash is left for a later protection.
    // trackChanges is not touched: tracking that the trackedChanges mode turned on goes on
    // afterwards.
    auto& change = session.document.settings.make_mut();
    change.protection.reset();
    change.protectFormatting = false;
    change.protectHash.clear();
    return protection_state(session);
}

std::optional<std::pair<doc::Pos, doc::Pos>> next_editable_region(const Session& session, const doc::Pos& pos)
{
    const auto& document = session.document;
    std::vector<std::pair<doc::Pos, doc::Pos>> candidates;
    if (document.settings->protection && *document.settings->protection == "forms") {
        for (const auto story : every_story(document)) {
            for (const auto& entry : doc::content_controls_in_story(document, story)) {
                // The region begins behind the control's start object, so that the caret lands
                // inside the control and not in front of it.
                if (doc::control_content_editable(entry.control.lock))
                    candidates.emplace_back(doc::pos_after_object(entry.start), entry.end);
            }
        }
        // The controls were gathered story by story, but the search below takes the first match
        // and so needs them in document order.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const auto& a, const auto& b) { return pos_before(a.first, b.first); });
    } else {
        for (const auto& range : permission_ranges(document)) {
            if (user_may_edit(range, session.author))
                candidates.emplace_back(range.start, range.end);
        }
    }
    if (candidates.empty())
        return std::nullopt;
    for (const auto& candidate : candidates) {
        // The comparison is strict, so a caret at the start of a region moves on. With regions
        // starting at 20 and 40, position 20 leads to 40, and from 40 the search goes round to the
        // first region.
        if (pos_before(pos, candidate.first))
            return candidate;
    }
    return candidates.front();
}

Result<json::Value> restrict_editing(Session& session, const json::Value& params)
{
    const auto* object = params.as_object();
    // A call without members only asks for the state and changes nothing.
    if (!object || object->empty())
        return protection_state(session);
    const bool protected_now = session.document.settings->protection.has_value();

    // A request with an exception is finished in this block, and its other members aren't read.
    if (const auto* exception = params.get("exception"); exception && exception->is_string()) {
        if (protected_now)
            return tl::make_unexpected(CommandError::not_available("stop protection before changing the exceptions"));
        const std::string_view what = exception->str();
        if (what == "add")
            TRY(add_exception(session));
        else if (what == "remove" || what == "removeAll")
            TRY(remove_exceptions(session, what == "removeAll"));
        else
            return tl::make_unexpected(
                CommandError::bad_params("`exception` is \"add\", \"remove\" or \"removeAll\""));
        return protection_state(session);
    }

    // Unlike an exception, this part doesn't end the request: a `mode` in the same call is applied
    // afterwards, with the new locks in place.
    if (const auto* styles = params.get("lockedStyles")) {
        const auto* list = styles->as_array();
        if (!list)
            return tl::make_unexpected(CommandError::bad_params("`lockedStyles` is a list of style ids or names"));
        if (protected_now)
            return tl::make_unexpected(
                CommandError::not_available("stop protection before changing the formatting restrictions"));
        std::vector<std::string_view> names;
        for (const auto& item : *list) {
            if (names.size() >= kMaxLockedStyles)
                break;
            if (item.is_string())
                names.push_back(item.str());
        }
        auto& sheet = session.document.styles.make_mut();
        for (auto& style : sheet.styles) {
            // Each style's flag is overwritten, so the list replaces the former locks and an empty
            // one unlocks every style. An id must match exactly, a name only without regard to
            // ASCII case.
            style.locked = std::any_of(names.begin(), names.end(), [&](std::string_view name) {
                return name == style.id || base::equals_ignore_ascii_case(name, style.name);
            });
        }
    }

    std::optional<std::string> mode;
    if (const auto* value = params.get("mode"); value && value->is_string()) {
        const std::string_view text = value->str();
        if (text != "none" && text != "readOnly" && text != "comments" && text != "trackedChanges" && text != "forms")
            return tl::make_unexpected(CommandError::bad_params(
                fmt::format("unknown `mode` {}: none, readOnly, comments, trackedChanges or forms", text)));
        mode = std::string(text);
    }
    std::optional<bool> formatting;
    if (const auto* value = params.get("formatting"); value && value->is_bool())
        formatting = value->boolean();

    // A true `stop` takes precedence over any `mode` or `formatting` given with it.
    if (const auto* stop = params.get("stop"); stop && stop->is_bool() && stop->boolean())
        return stop_protection(session, text_param(params, "password"));

    if (!mode && !formatting)
        return protection_state(session);
    if (mode == "none" && formatting != true)
        return stop_protection(session, text_param(params, "password"));
    // Restricting the formatting alone is stored as a protection named "none". As the setting then
    // has a value, exceptions and locked styles are closed to changes in this case too.
    if (!mode)
        mode = "none";

    const auto& settings = *session.document.settings;
    // A protection without a password may be replaced directly, such as readOnly by comments; one
    // with a password must be stopped first.
    if (settings.protection && !settings.protectHash.empty())
        return tl::make_unexpected(
            CommandError::not_available("the document is protected with a password: stop protection first"));
    // Reached by a request with `formatting` false and no `mode`. A password-protected document
    // was turned away just above, so none needs to be passed.
    if (*mode == "none" && formatting != true)
        return stop_protection(session, "");

    docx::ProtectionAttrs verifier;
    // Hashing comes before the settings are opened for writing, so a failure leaves them as they
    // were. An empty password leaves the verifier empty, which means protection that anyone can
    // stop.
    if (const std::string password = text_param(params, "password"); !password.empty()) {
        auto hashed = docx::protection_hash_attrs(password, kPasswordSpins);
        if (!hashed)
            return tl::make_unexpected(CommandError::bad_params(hashed.error().message()));
        verifier = std::move(*hashed);
    }
    auto& change = session.document.settings.make_mut();
    change.protection = base::OptStr(*mode);
    // A missing `formatting` counts as false, so choosing a mode without it lifts an earlier
    // formatting restriction.
    change.protectFormatting = formatting == true;
    change.protectHash = std::move(verifier);
    // This mode allows edits on condition that they are recorded, so tracking has to be on from
    // the start.
    if (*mode == "trackedChanges")
        change.trackChanges = true;
    return protection_state(session);
}

Result<json::Value> file_protect(Session& session, const json::Value& params)
{
    const auto* mode = params.get("mode");
    // A missing mode, or one that isn't a string, means readOnly; an unknown name is passed on and
    // refused by restrict_editing.
    const std::string chosen = mode && mode->is_string() ? std::string(mode->str()) : std::string("readOnly");
    return execute(session, "review.restrict", json::Value::object({{"mode", chosen}}));
}

}
