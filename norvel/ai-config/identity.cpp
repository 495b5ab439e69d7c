/*
 * Keeps the author name that comments and tracked changes carry. Loading passes a stored or legacy
 * name through identity_from_settings, and refresh_identity then turns field edits into the
 * explicit name before resolve_author_name rewrites the field. display_name is the memory between
 * those calls: it records what the field was last given, so a differing field counts as an edit.
 * read_identity and write_identity carry the explicit name alone.
 */
#include "ai-config/identity.h"

#include "base/utf8.h"
#include "json/record_io.h"

namespace calvera::ai {

namespace {

// Kept apart from Identity so that the fallback and display names cannot reach the saved text.
struct StoredIdentity {
    std::optional<std::string> explicitName;
};

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// A name that is one of the defaults the program used to fill in was never the user's own.
bool is_former_default(std::string_view name) { return name == "Norvel User" || name == "Scribova User"; }

}

}

namespace calvera::json {

template <>
struct Record<ai::StoredIdentity> {
    using R = ai::StoredIdentity;
    static constexpr std::string_view name = "Identity";
    static constexpr auto fields = make_fields(field("explicitName", &R::explicitName, Presence::Optional, Omit::NullWhenUnset));
};

}

namespace calvera::ai {

std::optional<std::string> clean_user_name(std::string_view text)
{
    const std::string_view trimmed = base::trim_whitespace(text);
    std::string kept;
    std::size_t characters = 0;
    // The limit counts decoded characters, not bytes, so a multi-byte character is kept whole or
    // not at all.
    for (std::size_t i = 0; i < trimmed.size() && characters < kAuthorNameLimit;) {
        const base::utf8::Decoded d = base::utf8::decode(trimmed, i);
        // Bytes that are no character at all are dropped like control characters.
        if (d.valid && !is_control(d.scalar)) {
            kept.append(trimmed.substr(i, d.length));
            ++characters;
        }
        // Steps at least one byte, because a decoded length of zero would otherwise loop forever.
        i += d.length == 0 ? 1 : d.length;
    }
    // Dropping a leading control character can expose a space behind it, and the cut at the limit
    // can end on one, hence the second trim.
    const std::string_view result = base::trim_whitespace(kept);
    if (result.empty())
        return std::nullopt;
    return std::string(result);
}

void resolve_author_name(Identity& identity, std::string& name_field)
{
    const std::string name = identity.explicitName   ? *identity.explicitName
                             : identity.fallback_name ? *identity.fallback_name
                                                      : std::string(kDefaultAuthorName);
    if (name_field != name)
        name_field = name;
    identity.display_name = name;
}

void fill_author_name(std::string& target, std::optional<std::string>& remembered, std::string_view text)
{
    target = clean_user_name(text).value_or(std::string(kDefaultAuthorName));
    remembered = target;
}

Identity identity_from_settings(const std::optional<Identity>& stored, std::string_view legacy_name)
{
    Identity identity;
    if (stored) {
        identity.explicitName = stored->explicitName;
    } else {
        const std::string_view legacy = base::trim_whitespace(legacy_name);
        if (!legacy.empty() && !is_former_default(legacy))
            identity.explicitName = clean_user_name(legacy);
    }
    // A stored name that cleans to nothing becomes unset, so the fallback or default applies
    // later.
    if (identity.explicitName)
        identity.explicitName = clean_user_name(*identity.explicitName);
    return identity;
}

void refresh_identity(Identity& identity, std::string& name_field, const std::optional<std::string>& fallback)
{
    // Must run before resolving, which overwrites both values compared here. Without a display
    // name nothing has been shown yet, so the field's text is not taken as an edit. Clearing the
    // field unsets the explicit name.
    if (identity.display_name && name_field != *identity.display_name)
        identity.explicitName = clean_user_name(name_field);
    identity.fallback_name = fallback ? clean_user_name(*fallback) : std::nullopt;
    resolve_author_name(identity, name_field);
}

Identity identity_with_edited_name(const Identity& identity, std::string_view edited)
{
    Identity copy = identity;
    // The copy keeps its old display name; only the explicit name changes.
    if (identity.display_name && *identity.display_name != edited)
        copy.explicitName = clean_user_name(edited);
    return copy;
}

std::optional<Identity> read_identity(std::string_view json_text)
{
    auto stored = json::read_json<StoredIdentity>(json_text);
    if (!stored)
        return std::nullopt;
    Identity identity;
    identity.explicitName = std::move(stored->explicitName);
    return identity;
}

std::string write_identity(const Identity& identity)
{
    return json::to_compact_string(StoredIdentity{identity.explicitName});
}

}
