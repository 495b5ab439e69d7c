/*
 * Declares the review commands as constant tables and holds the handlers that are small enough to
 * sit beside them. A table row ties an id, label, group and shortcut to a handler, its traits and
 * its declared parameters, and the functions at the end hand the tables out as spans. The handlers
 * here either pass a direction or an accept flag on to a shared function, or change how markup is
 * shown. The latter work on the session's markup options and its showMarkup flag, and drop the
 * layout caches after a change so that pages are laid out anew.
 */
#include "engine/cmd/review/review.h"

#include "base/try.h"
#include "doc/props/prop_values.h"
#include "engine/cmd/review/review_internal.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"

#include <fmt/format.h>

#include <array>

namespace calvera::engine {

namespace {

// Two upper-case digits per channel and no "#": red 255, green 0, blue 10 gives "FF000A".
std::string hex(const doc::Rgb& rgb) { return fmt::format("{:02X}{:02X}{:02X}", rgb.r, rgb.g, rgb.b); }

// The enumerator's value is the index into the name table, so the names must stand in the order of
// the enumerators, counted from 0 without gaps. An enumerator added without its name would read
// past the table.
template <typename E>
std::string_view name_of(E value)
{
    return json::Enum<E>::names[static_cast<std::size_t>(value)];
}

// An unset colour is written as a word and not as null, the same word read_colour takes to unset
// it.
json::Value colour_or(const std::optional<doc::Rgb>& colour, std::string_view none)
{
    return colour ? json::Value(hex(*colour)) : json::Value(none);
}

}

// Uses the same keys and colour words that tracking_options reads, so an answer can be sent back
// as parameters. A new option needs its line here, its read in tracking_options and its entry in
// both parameter descriptions.
json::Value markup_options_to_json(const MarkupOptions& o)
{
    return json::Value::object({
        {"comments", o.comments},
        {"ink", o.ink},
        {"insertionsDeletions", o.insertionsDeletions},
        {"formatting", o.formatting},
        {"trackFormatting", o.trackFormatting},
        {"balloons", json::Value(name_of(o.balloons))},
        {"commentDisplay", json::Value(name_of(o.commentDisplay))},
        {"insertMark", json::Value(name_of(o.insertMark))},
        {"deleteMark", json::Value(name_of(o.deleteMark))},
        {"changedLines", json::Value(name_of(o.changedLines))},
        {"insertColor", colour_or(o.insertColor, "byAuthor")},
        {"deleteColor", colour_or(o.deleteColor, "byAuthor")},
        {"changedLinesColor", colour_or(o.changedLinesColor, "auto")},
    });
}

namespace {

// A missing key and a value that isn't a boolean are treated alike: `out` keeps what it had and no
// error is raised. The text "true" therefore changes nothing.
void read_flag(const json::Value& params, std::string_view key, bool& out)
{
    if (const auto* value = params.get(key); value && value->is_bool())
        out = value->boolean();
}

// Only a string that names no enumerator is an error. A missing key or a value of another type
// leaves `out` as it was, and so does the error.
template <typename E>
[[nodiscard]] Result<void> read_choice(const json::Value& params, std::string_view key, E& out, std::string_view error)
{
    const auto* value = params.get(key);
    if (!value || !value->is_string())
        return {};
    const auto found = json::enum_from_name<E>(value->str());
    if (!found)
        return tl::make_unexpected(CommandError::bad_params(std::string(error)));
    out = *found;
    return {};
}

// Three outcomes for a string: the word in `none` clears the colour, a colour that parses sets it,
// anything else is an error that names the key and the word allowed. The word must match in case,
// so "byauthor" is not taken for "byAuthor" and goes on to the colour parser.
[[nodiscard]] Result<void> read_colour(const json::Value& params, std::string_view key, std::string_view none,
                         std::optional<doc::Rgb>& out)
{
    const auto* value = params.get(key);
    if (!value || !value->is_string())
        return {};
    if (value->str() == none) {
        out.reset();
        return {};
    }
    const auto colour = doc::parse_color(value->str());
    if (!colour)
        return tl::make_unexpected(CommandError::bad_params(fmt::format("`{}`: \"{}\" or RRGGBB", key, none)));
    out = *colour;
    return {};
}

[[nodiscard]] Result<json::Value> tracking_options(Session& session, const json::Value& params)
{
    // Everything is read into a copy. TRY leaves at the first bad value, and then none of the
    // options has changed, not even the ones read before it.
    MarkupOptions o = session.options.markup;
    read_flag(params, "comments", o.comments);
    read_flag(params, "ink", o.ink);
    read_flag(params, "insertionsDeletions", o.insertionsDeletions);
    read_flag(params, "formatting", o.formatting);
    read_flag(params, "trackFormatting", o.trackFormatting);
    TRY(read_choice(params, "balloons", o.balloons, "`balloons`: revisions|inline|commentsAndFormatting"));
    TRY(read_choice(params, "commentDisplay", o.commentDisplay, "`commentDisplay`: margin|selected"));
    TRY(read_choice(params, "insertMark", o.insertMark, "unknown `insertMark`"));
    TRY(read_choice(params, "deleteMark", o.deleteMark, "unknown `deleteMark`"));
    TRY(read_choice(params, "changedLines", o.changedLines, "unknown `changedLines`"));
    TRY(read_colour(params, "insertColor", "byAuthor", o.insertColor));
    TRY(read_colour(params, "deleteColor", "byAuthor", o.deleteColor));
    TRY(read_colour(params, "changedLinesColor", "auto", o.changedLinesColor));
    // Calling with no parameters is how the options are read, so an unchanged copy must not cost a
    // new layout.
    if (!(o == session.options.markup)) {
        session.options.markup = o;
        reset_layout_caches(session);
    }
    // Answers with all the options in effect, not just those that were given.
    return markup_options_to_json(session.options.markup);
}

// Both "noMarkup" and "original" end as showMarkup false, and which of the two was asked for is
// not kept. Any other string shows the markup, and a missing or non-string value toggles it.
[[nodiscard]] Result<json::Value> set_markup_shown(Session& session, const json::Value& params)
{
    if (const auto* value = params.get("value"); value && value->is_string())
        session.view.showMarkup = !(value->str() == "noMarkup" || value->str() == "original");
    else
        session.view.showMarkup = !session.view.showMarkup;
    // Layouts made under the former setting can't be reused. Unlike in tracking_options there is
    // no comparison first, so the caches go even if the value stays the same.
    reset_layout_caches(session);
    return json::Value::object({{"showMarkup", session.view.showMarkup}});
}

// Sets the same flag as set_markup_shown but takes a boolean and answers under "value" instead of
// "showMarkup". A string given here is not a boolean, so it toggles.
[[nodiscard]] Result<json::Value> show_markup(Session& session, const json::Value& params)
{
    if (const auto* value = params.get("value"); value && value->is_bool())
        session.view.showMarkup = value->boolean();
    else
        session.view.showMarkup = !session.view.showMarkup;
    reset_layout_caches(session);
    return json::Value::object({{"value", session.view.showMarkup}});
}

// Handlers share one signature, so wrappers like this one drop the parameters and fix the argument
// that tells a pair of commands apart: 1 moves forward, -1 back.
[[nodiscard]] Result<json::Value> next_comment(Session& session, const json::Value&) { return move_to_comment(session, 1); }
[[nodiscard]] Result<json::Value> previous_comment(Session& session, const json::Value&) { return move_to_comment(session, -1); }
// The flag is true to accept and false to reject, here and in the three wrappers below.
[[nodiscard]] Result<json::Value> accept_all(Session& session, const json::Value&) { return resolve_all_revisions(session, true); }
[[nodiscard]] Result<json::Value> reject_all(Session& session, const json::Value&) { return resolve_all_revisions(session, false); }
// Limited to the revisions at the selection, where accept_all takes the whole lot.
[[nodiscard]] Result<json::Value> accept_here(Session& session, const json::Value&)
{
    return resolve_revisions_at_selection(session, true);
}
[[nodiscard]] Result<json::Value> reject_here(Session& session, const json::Value&)
{
    return resolve_revisions_at_selection(session, false);
}
[[nodiscard]] Result<json::Value> next_change(Session& session, const json::Value&) { return move_to_change(session, 1); }
[[nodiscard]] Result<json::Value> previous_change(Session& session, const json::Value&) { return move_to_change(session, -1); }

// Goes on the five commands that write comments, so that protection can treat them as a class of
// their own. Moving between comments and listing them keep the default traits.
constexpr CommandTraits kCommentTraits{.protection = ProtectionClass::Comment};
// Accepting or rejecting puts formatting back or keeps it, which is nobody's formatting change.
constexpr CommandTraits kResolveTraits{.records_formatting = false};

// A fallback is written as JSON text, which is why the empty string appears as a pair of escaped
// quotes and not as an empty literal.
constexpr ParamSpec kNewCommentParams[] = {
    {.name = "text", .type = ParamType::String, .fallback = "\"\"", .description = "the comment's text"}};
// Required, for replying and editing. Deleting and resolving declare an id of their own, because
// they fall back to the comment at the caret.
constexpr ParamSpec kCommentIdParam{.name = "id", .type = ParamType::Count, .required = true, .description = "the comment"};
// Serves review.editComment as well as review.reply, so a change here alters both.
constexpr ParamSpec kReplyParams[] = {kCommentIdParam, {.name = "text", .type = ParamType::String, .required = true}};
constexpr ParamSpec kResolveParams[] = {
    {.name = "id", .type = ParamType::Count, .description = "the comment; left out, the one at the caret"},
    {.name = "value", .type = ParamType::Boolean, .description = "resolved or not; left out, it toggles"},
};
constexpr ParamSpec kTrackChangesParams[] = {
    {.name = "value", .type = ParamType::Boolean, .description = "left out, tracking toggles"}};
constexpr std::string_view kMarkupNames[] = {"allMarkup", "noMarkup", "original"};
// The type is String in spite of the listed choices, since set_markup_shown accepts any other text
// and takes it to mean showing the markup.
constexpr ParamSpec kMarkupParams[] = {
    {.name = "value", .type = ParamType::String, .choices = kMarkupNames,
     .description = "noMarkup and original hide the markup, any other text shows it; left out, it toggles"}};

constexpr ParamSpec kDeleteCommentParams[] = {
    {.name = "id", .type = ParamType::Count, .description = "the comment and its replies; left out, the one at the caret"},
    {.name = "all", .type = ParamType::Boolean, .fallback = "false", .description = "every comment"},
};
constexpr ParamSpec kShowMarkupParams[] = {{.name = "value", .type = ParamType::Boolean, .description = "left out, it toggles"}};

// Fills in always_available for the rows below, so none of them is turned off by its availability
// test. `changes` is true for the commands that act on the document or its protection, and false
// for those that move, list or set how things are shown.
constexpr CommandSpec review_spec(std::string_view id, std::string_view label, std::string_view group,
                                  std::string_view shortcut, std::string_view params, HandlerFn handler,
                                  bool changes, CommandTraits traits = {}, ParamList declared = {})
{
    return CommandSpec{id, label, group, shortcut, params, always_available, handler, changes, traits, declared};
}

// The escape is the "›" sign between the two parts of the group name.
constexpr std::string_view kComments = "Review \u203a Comments";
constexpr std::string_view kTracking = "Review \u203a Tracking";
constexpr std::string_view kChanges = "Review \u203a Changes";

// Written for people to read, next to the typed kTrackingOptionSpecs. Nothing ties the two
// together, so an option or a name added to one has to be added to the other by hand.
constexpr std::string_view kTrackingOptionParams =
    R"({"comments"?: bool, "ink"?: bool, "insertionsDeletions"?: bool, "formatting"?: bool, "balloons"?: "revisions|inline|commentsAndFormatting", "commentDisplay"?: "margin|selected", "insertMark"?: "underline|doubleUnderline|bold|italic|strikethrough|colorOnly|none", "insertColor"?: "byAuthor" | "RRGGBB", "deleteMark"?: "strikethrough|doubleStrikethrough|hidden|caret|hash|underline|colorOnly", "deleteColor"?: "byAuthor" | "RRGGBB", "changedLines"?: "outside|left|right|none", "changedLinesColor"?: "auto" | "RRGGBB", "trackFormatting"?: bool} → the options (omit all to read them))";

// Each option left out keeps what it is; with none given, the options are only read.
constexpr std::array<std::string_view, 3> kBalloonNames = {"revisions", "inline", "commentsAndFormatting"};
// These lists repeat the names that read_choice looks up through json::Enum. A name that is only
// here would be offered and then refused with the error for its key.
constexpr std::array<std::string_view, 2> kCommentDisplayNames = {"margin", "selected"};
// The marks for insertions and for deletions are separate sets: "bold", "italic" and "none" exist
// only here, "hidden", "caret" and "hash" only for deletions.
constexpr std::array<std::string_view, 7> kInsertMarkNames = {"underline",     "doubleUnderline", "bold", "italic",
                                                              "strikethrough", "colorOnly",       "none"};
constexpr std::array<std::string_view, 7> kDeleteMarkNames = {"strikethrough", "doubleStrikethrough", "hidden", "caret",
                                                              "hash",          "underline",           "colorOnly"};
constexpr std::array<std::string_view, 4> kChangedLinesNames = {"outside", "left", "right", "none"};
// No entry has a fallback, because leaving an option out keeps its present value. The colours are
// String and not Enum, as they take either a fixed word or six hex digits.
constexpr ParamSpec kTrackingOptionSpecs[] = {
    {.name = "comments", .type = ParamType::Boolean, .description = "show comments"},
    {.name = "ink", .type = ParamType::Boolean, .description = "show ink"},
    {.name = "insertionsDeletions", .type = ParamType::Boolean, .description = "show insertions and deletions"},
    {.name = "formatting", .type = ParamType::Boolean, .description = "show formatting changes"},
    {.name = "trackFormatting", .type = ParamType::Boolean, .description = "track formatting changes"},
    {.name = "balloons", .type = ParamType::Enum, .choices = kBalloonNames, .description = "what balloons show"},
    {.name = "commentDisplay", .type = ParamType::Enum, .choices = kCommentDisplayNames},
    {.name = "insertMark", .type = ParamType::Enum, .choices = kInsertMarkNames, .description = "how insertions are marked"},
    {.name = "insertColor", .type = ParamType::String, .description = "\"byAuthor\" or RRGGBB"},
    {.name = "deleteMark", .type = ParamType::Enum, .choices = kDeleteMarkNames, .description = "how deletions are marked"},
    {.name = "deleteColor", .type = ParamType::String, .description = "\"byAuthor\" or RRGGBB"},
    {.name = "changedLines", .type = ParamType::Enum, .choices = kChangedLinesNames, .description = "where change bars go"},
    {.name = "changedLinesColor", .type = ParamType::String, .description = "\"auto\" or RRGGBB"},
};

// The word count and the proofing commands take their places in this list as they are written.
constexpr std::array kReviewCommands = {
    review_spec("review.newComment", "New Comment", kComments, "Mod+Alt+M", R"({"text"?: string})", new_comment, true,
                kCommentTraits, declare_params(kNewCommentParams)),
    review_spec("review.reply", "Reply", kComments, "", R"({"id": n, "text": string})", reply_comment, true,
                kCommentTraits, declare_params(kReplyParams)),
    review_spec("review.editComment", "Edit Comment", kComments, "", R"({"id": n, "text": string})", edit_comment,
                true, kCommentTraits, declare_params(kReplyParams)),
    review_spec("review.deleteComment", "Delete", kComments, "", R"({"id"?: n, "all"?: bool})", delete_comments,
                true, kCommentTraits, declare_params(kDeleteCommentParams)),
    review_spec("review.resolveComment", "Resolve", kComments, "", R"({"id"?: n (default: the comment at the caret), "value"?: bool (omit to toggle)})",
                resolve_comment, true, kCommentTraits, declare_params(kResolveParams)),
    review_spec("review.nextComment", "Next", kComments, "", "{}", next_comment, false, {}, kNoParams),
    review_spec("review.previousComment", "Previous", kComments, "", "{}", previous_comment, false, {}, kNoParams),
    review_spec("review.comments", "Show Comments", kComments, "", "{}", list_comments, false, {}, kNoParams),
    review_spec("review.trackChanges", "Track Changes", kTracking, "Mod+Shift+E", R"({"value"?: bool (omit to toggle)})",
                set_track_changes, true, {}, declare_params(kTrackChangesParams)),
    review_spec("review.acceptAll", "Accept All Changes", kChanges, "", "{}", accept_all, true, kResolveTraits,
                kNoParams),
    review_spec("review.rejectAll", "Reject All Changes", kChanges, "", "{}", reject_all, true, kResolveTraits,
                kNoParams),
    review_spec("review.accept", "Accept", kChanges, "", "{}", accept_here, true, kResolveTraits, kNoParams),
    review_spec("review.reject", "Reject", kChanges, "", "{}", reject_here, true, kResolveTraits, kNoParams),
    review_spec("review.nextChange", "Next Change", kChanges, "", "{}", next_change, false, {}, kNoParams),
    review_spec("review.previousChange", "Previous Change", kChanges, "", "{}", previous_change, false, {}, kNoParams),
    review_spec("review.markup", "Display for Review", kTracking, "", R"({"value"?: "allMarkup|noMarkup|original" (omit to toggle)})",
                set_markup_shown, false, {}, declare_params(kMarkupParams)),
    review_spec("review.trackingOptions", "Track Changes Options", kTracking, "", kTrackingOptionParams,
                tracking_options, false, {}, declare_params(kTrackingOptionSpecs)),
};

// Kept apart from kReviewCommands and handed out by its own function, so the caller decides where
// this command goes in the full list.
constexpr std::array kChangesPaneCommands = {
    review_spec("review.changes", "Reviewing Pane", kTracking, "", "{}", list_changes, false, {}, kNoParams),
};

// Protection is also lifted through a command with these traits: review.restrict takes "none" or
// `stop`. If protection covered that command, a protected document could not be released by it.
constexpr CommandTraits kExempt{.protection = ProtectionClass::Exempt};
// For file.protect, which can end protection as well and, in addition, is not recorded as a
// formatting change.
constexpr CommandTraits kFileProtectTraits{.records_formatting = false, .protection = ProtectionClass::Exempt};

constexpr CommandTraits kCompareTraits{.records_formatting = false};

// Describes the parameters of both review.compare and review.combine. As with the tracking
// options, this text and kCompareSpecs have to be kept in step by hand.
constexpr std::string_view kCompareParams =
    R"({"path"?: string (revised document), "text"?: string (revised text), "original"?: string (original document; default: this one), "author"?: string (label changes with), "caseChanges"?: bool, "whiteSpace"?: bool, "formatting"?: bool (default true: differences count), "level"?: "word|character", "showIn"?: "original|revised|new" (revised/new: an untitled document), "moves"|"comments"|"tables"|"headersFooters"|"footnotes"|"textBoxes"|"fields"?: bool (accepted; not honoured yet except tables, always compared)})";

// One of path and text is needed.
constexpr std::array<std::string_view, 2> kCompareLevels = {"word", "character"};
// Declared as Enum, while `level` above is a String: any text other than the two levels is allowed
// there and means words.
constexpr std::array<std::string_view, 3> kCompareShowIn = {"original", "revised", "new"};
// Neither `path` nor `text` is marked required, since either can take the place of the other.
// Case, white space and formatting default to true, so leaving them out gives the strictest
// comparison.
constexpr ParamSpec kCompareSpecs[] = {
    {.name = "path", .type = ParamType::String, .description = "the revised document"},
    {.name = "text", .type = ParamType::String, .description = "the revised text, in place of path"},
    {.name = "original", .type = ParamType::String, .description = "the original document; left out, this one"},
    {.name = "author", .type = ParamType::String, .description = "the changes' author; left out or blank, the session's"},
    {.name = "caseChanges", .type = ParamType::Boolean, .fallback = "true", .description = "differences of case count"},
    {.name = "whiteSpace", .type = ParamType::Boolean, .fallback = "true", .description = "differences of white space count"},
    {.name = "formatting", .type = ParamType::Boolean, .fallback = "true", .description = "differences of formatting count"},
    {.name = "level", .type = ParamType::String, .choices = kCompareLevels,
     .description = "what a change is made of; any other text, words"},
    {.name = "showIn", .type = ParamType::Enum, .fallback = "\"original\"", .choices = kCompareShowIn,
     .description = "revised and new: an untitled document"},
    {.name = "moves", .type = ParamType::Boolean, .description = "accepted, not honoured yet"},
    {.name = "comments", .type = ParamType::Boolean, .description = "accepted, not honoured yet"},
    {.name = "tables", .type = ParamType::Boolean, .description = "accepted; tables are always compared"},
    {.name = "headersFooters", .type = ParamType::Boolean, .description = "accepted, not honoured yet"},
    {.name = "footnotes", .type = ParamType::Boolean, .description = "accepted, not honoured yet"},
    {.name = "textBoxes", .type = ParamType::Boolean, .description = "accepted, not honoured yet"},
    {.name = "fields", .type = ParamType::Boolean, .description = "accepted, not honoured yet"},
};

// Shared by file.protect and review.restrict, so a mode added here is offered by both.
constexpr std::array<std::string_view, 5> kProtectionModes = {"none", "readOnly", "comments", "trackedChanges", "forms"};
constexpr std::array<std::string_view, 3> kExceptionActions = {"add", "remove", "removeAll"};
// Has a fallback where kRestrictParams has none: file.protect called with nothing asks for
// read-only, while review.restrict called with nothing only answers the state.
constexpr ParamSpec kProtectParams[] = {
    {.name = "mode", .type = ParamType::Enum, .fallback = "\"readOnly\"", .choices = kProtectionModes,
     .description = "what can still be done; none stops protection"}};
// With nothing given, the protection in effect is answered.
constexpr ParamSpec kRestrictParams[] = {
    {.name = "mode", .type = ParamType::Enum, .choices = kProtectionModes,
     .description = "start enforcing; none stops"},
    {.name = "formatting", .type = ParamType::Boolean, .description = "limit formatting to unlocked styles"},
    {.name = "lockedStyles", .type = ParamType::Array,
     .description = "style ids or names that can't be applied; every other style is unlocked"},
    {.name = "password", .type = ParamType::String,
     .description = "set when enforcing; needed to stop a password-protected document"},
    {.name = "stop", .type = ParamType::Boolean, .description = "true: stop protection"},
    {.name = "exception", .type = ParamType::Enum, .choices = kExceptionActions,
     .description = "add: the selection stays editable for everyone; remove: the exceptions it touches; removeAll"},
};

// The two rows differ in id and label alone. They share the handler, the parameters and the
// traits, and the handler is given just the session and the parameters, so a change to
// compare_documents reaches both commands.
constexpr std::array kCompareCommands = {
    review_spec("review.compare", "Compare", "Review \u203a Compare", "", kCompareParams, compare_documents, true,
                kCompareTraits, declare_params(kCompareSpecs)),
    review_spec("review.combine", "Combine", "Review \u203a Compare", "", kCompareParams, compare_documents, true,
                kCompareTraits, declare_params(kCompareSpecs)),
};

// Sits in the File group, unlike the other tables here, and overlaps with review.restrict, which
// covers the same modes and adds passwords, locked styles and exceptions.
constexpr std::array kFileProtectCommands = {
    review_spec("file.protect", "Protect Document", "File \u203a Info", "",
                R"({"mode"?: "none|readOnly|comments|trackedChanges" (default readOnly)})", file_protect, true,
                kFileProtectTraits, declare_params(kProtectParams)),
};

// A second way to the flag that review.markup sets, with a plain boolean in place of a display
// name. Both toggle when the value is left out, so using them in turn works on one state.
constexpr std::array kReviewToolCommands = {
    review_spec("review.showMarkup", "Show Markup", kTracking, "", R"({"value"?: bool})", show_markup, false, {},
                declare_params(kShowMarkupParams)),
};

// Uses kExempt and not kFileProtectTraits, so records_formatting keeps its default for this
// command.
constexpr std::array kRestrictCommands = {
    review_spec("review.restrict", "Restrict Editing", "Review \u203a Protect", "",
                R"({"mode"?: "none|readOnly|comments|trackedChanges|forms" (start enforcing; "none" stops), "formatting"?: bool (limit formatting to unlocked styles), "lockedStyles"?: [style id or name] (the styles that can't be applied; every other style is unlocked), "password"?: string (set when enforcing; required to stop a password-protected document), "stop"?: bool, "exception"?: "add" (the selection stays editable for everyone) | "remove" (exceptions touching the selection) | "removeAll"} → state)",
                restrict_editing, true, kExempt, declare_params(kRestrictParams)),
};

}

// The spans point at constants with static storage, so callers may keep them for the life of the
// program. Rows come out in the order they are written above.
std::span<const CommandSpec> review_commands() { return kReviewCommands; }
std::span<const CommandSpec> changes_pane_commands() { return kChangesPaneCommands; }
std::span<const CommandSpec> compare_commands() { return kCompareCommands; }
std::span<const CommandSpec> file_protect_commands() { return kFileProtectCommands; }
std::span<const CommandSpec> review_tool_commands() { return kReviewToolCommands; }
std::span<const CommandSpec> restrict_commands() { return kRestrictCommands; }

}
