/*
 * Models the gallery's tree without drawing it: the fixed groups of category codes, the test for
 * whether a template belongs to a node, the visible rows, and what a key does on them. Sub-groups
 * are loaded from a file into a map that reaches the other functions through GalleryContext.
 * gallery_tree_rows flattens the tree using the set of open node keys, and gallery_tree_navigate
 * works on those rows. Navigation only returns an action; the caller has to apply it and build the
 * rows again.
 */
#include "ui/filetab/gallery_tree.h"

#include "json/value.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace calvera::ui::filetab {

namespace {

bool contains(const std::vector<std::string>& list, std::string_view value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The pointer leads into the static table and stays valid while the program runs; an unknown id
// gives null, which callers must test.
const SuperGroup* super_group(std::string_view id)
{
    for (const SuperGroup& g : super_groups()) {
        if (g.id == id)
            return &g;
    }
    return nullptr;
}

// A missing member and one that is not a string both give nothing, while an empty string is
// accepted. The text is copied, so it outlives the parsed document.
std::optional<std::string> text_member(const json::Value& v, std::string_view key)
{
    const json::Value* m = v.get(key);
    if (!m || !m->is_string())
        return std::nullopt;
    return std::string(m->str());
}

}

// Built once, on the first call. The order of groups and codes is the order they are shown in.
// Each code must stand in one group only, because finding a category's parent relies on it; a
// template whose code is in no group is not counted under any of them.
const std::vector<SuperGroup>& super_groups()
{
    static const std::vector<SuperGroup> kGroups = {
        {"business", "Business and management", "\u0627\u0644\u0623\u0639\u0645\u0627\u0644 \u0648\u0627\u0644\u0625\u062f\u0627\u0631\u0629",
         {"C01", "C02", "C03", "C05", "C11", "C12", "C24"}},
        {"sales", "Sales and marketing", "\u0627\u0644\u0645\u0628\u064a\u0639\u0627\u062a \u0648\u0627\u0644\u062a\u0633\u0648\u064a\u0642", {"C04", "C13"}},
        {"finance", "Finance, legal and governance",
         "\u0627\u0644\u0645\u0627\u0644\u064a\u0629 \u0648\u0627\u0644\u0642\u0627\u0646\u0648\u0646 \u0648\u0627\u0644\u062d\u0648\u0643\u0645\u0629", {"C08", "C09", "C10"}},
        {"people", "People and careers",
         "\u0627\u0644\u0623\u0641\u0631\u0627\u062f \u0648\u0627\u0644\u0645\u0633\u0627\u0631\u0627\u062a \u0627\u0644\u0645\u0647\u0646\u064a\u0629", {"C06", "C07"}},
        {"learning", "Education and research", "\u0627\u0644\u062a\u0639\u0644\u064a\u0645 \u0648\u0627\u0644\u0628\u062d\u062b", {"C14", "C15", "C16"}},
        {"life", "Life, community and creative",
         "\u0627\u0644\u062d\u064a\u0627\u0629 \u0648\u0627\u0644\u0645\u062c\u062a\u0645\u0639 \u0648\u0627\u0644\u0625\u0628\u062f\u0627\u0639", {"C17", "C18", "C22", "C23"}},
        {"sectors", "Industries and technology", "\u0627\u0644\u0642\u0637\u0627\u0639\u0627\u062a \u0648\u0627\u0644\u062a\u0642\u0646\u064a\u0629", {"C19", "C20", "C21"}},
    };
    return kGroups;
}

// The key is what the set of open nodes stores, so it must be distinct for each node. The prefixes
// keep the kinds apart, and a sub-group's key includes its category, so the same sub key under C01
// and C02 gives two keys.
std::string gallery_node_key(const GalleryNode& node)
{
    switch (node.kind) {
    case GalleryNodeKind::All:
        return "all";
    case GalleryNodeKind::Recent:
        return "recent";
    case GalleryNodeKind::Favourites:
        return "favourites";
    case GalleryNodeKind::User:
        return "user";
    case GalleryNodeKind::SuperGroup:
        return "super:" + node.id;
    case GalleryNodeKind::Category:
        return "cat:" + node.id;
    case GalleryNodeKind::SubGroup:
        return "sub:" + node.id + ":" + node.sub;
    }
    return {};
}

bool gallery_node_matches(const GalleryContext& context, const GalleryNode& node, const GalleryTemplate& entry)
{
    switch (node.kind) {
    case GalleryNodeKind::All:
        return true;
    case GalleryNodeKind::Recent:
        return contains(context.recents, entry.id);
    case GalleryNodeKind::Favourites:
        return contains(context.favourites, entry.id);
    case GalleryNodeKind::User:
        return entry.category == "User";
    case GalleryNodeKind::SuperGroup: {
        const SuperGroup* group = super_group(node.id);
        // An unknown group id matches nothing.
        return group && std::find(group->codes.begin(), group->codes.end(), entry.category) != group->codes.end();
    }
    case GalleryNodeKind::Category:
        return entry.category == node.id;
    case GalleryNodeKind::SubGroup: {
        // A sub-group needs both: the template's own category must be the node's, and its id must
        // be in the list. An id listed under the wrong category is not matched.
        if (entry.category != node.id)
            return false;
        const auto groups = context.groups.find(node.id);
        if (groups == context.groups.end())
            return false;
        // The first sub-group with the key decides; a later one with the same key is not looked
        // at.
        for (const SubGroup& g : groups->second) {
            if (g.key == node.sub)
                return contains(g.ids, entry.id);
        }
        return false;
    }
    }
    return false;
}

std::vector<GalleryTreeRow> gallery_tree_rows(const GalleryContext& context,
                                              const std::set<std::string, std::less<>>& expanded)
{
    std::vector<GalleryTreeRow> rows;
    // Returns a reference into rows that the next push may invalidate, so callers read its
    // expanded flag at once. The count goes over every template, so a closed node still shows the
    // number of all it holds.
    auto push = [&](GalleryNode node, bool expandable, std::uint8_t depth) -> const GalleryTreeRow& {
        GalleryTreeRow row;
        row.count = static_cast<std::uint64_t>(std::count_if(context.templates.begin(), context.templates.end(),
                                                             [&](const GalleryTemplate& t) { return gallery_node_matches(context, node, t); }));
        row.expandable = expandable;
        // Requiring expandable as well means that a leftover key in the set cannot open a category
        // that has no sub-groups. The key must be read before the node is moved into the row
        // below.
        row.expanded = expandable && expanded.contains(gallery_node_key(node));
        row.depth = depth;
        row.node = std::move(node);
        rows.push_back(std::move(row));
        return rows.back();
    };
    push({GalleryNodeKind::All, {}, {}}, false, 0);
    push({GalleryNodeKind::Recent, {}, {}}, false, 0);
    push({GalleryNodeKind::Favourites, {}, {}}, false, 0);
    if (std::any_of(context.templates.begin(), context.templates.end(), [](const GalleryTemplate& t) { return t.category == "User"; }))
        push({GalleryNodeKind::User, {}, {}}, false, 0);
    for (const SuperGroup& group : super_groups()) {
        // With nothing open and no user templates there are 10 rows, three fixed and seven groups;
        // opening "sales" adds its two categories to make 12.
        if (!push({GalleryNodeKind::SuperGroup, std::string(group.id), {}}, true, 0).expanded)
            continue;
        for (std::string_view code : group.codes) {
            const auto subs = context.groups.find(code);
            const bool has_subs = subs != context.groups.end() && !subs->second.empty();
            if (!push({GalleryNodeKind::Category, std::string(code), {}}, has_subs, 1).expanded)
                continue;
            // Dereferencing subs is sound here because an expanded row is an expandable one, which
            // means the category was found and its list is not empty.
            for (const SubGroup& sub : subs->second)
                push({GalleryNodeKind::SubGroup, std::string(code), sub.key}, false, 2);
        }
    }
    return rows;
}

GalleryTreeAction gallery_tree_navigate(const std::vector<GalleryTreeRow>& rows, const GalleryNode& selected, TreeKey key)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const GalleryTreeRow& r) { return r.node == selected; });
    // A selection with no visible row, such as a category inside a closed group, gives the keys no
    // starting point, so none of them does anything.
    if (found == rows.end())
        return std::monostate{};
    const std::size_t at = static_cast<std::size_t>(found - rows.begin());
    const GalleryTreeRow& row = *found;
    auto select = [&](std::size_t i) -> GalleryTreeAction { return TreeSelect{rows[i].node}; };
    switch (key) {
    case TreeKey::Previous:
        return at == 0 ? GalleryTreeAction{} : select(at - 1);
    case TreeKey::Next:
        return at + 1 >= rows.size() ? GalleryTreeAction{} : select(at + 1);
    case TreeKey::First:
        return at == 0 ? GalleryTreeAction{} : select(0);
    case TreeKey::Last:
        return at + 1 == rows.size() ? GalleryTreeAction{} : select(rows.size() - 1);
    case TreeKey::Open:
        // An open row always has a child, and children directly follow their parent, so the next
        // row is its first child. A closed row is opened first, and only a second press moves into
        // it.
        if (row.expanded)
            return at + 1 >= rows.size() ? GalleryTreeAction{} : select(at + 1);
        if (row.expandable)
            return TreeExpand{row.node};
        return std::monostate{};
    case TreeKey::Close: {
        // Closes an open row first and otherwise moves to the parent. From a closed C13 the
        // presses select "sales", then collapse it, and after that do nothing.
        if (row.expanded)
            return TreeCollapse{row.node};
        std::optional<GalleryNode> parent;
        if (row.node.kind == GalleryNodeKind::SubGroup) {
            parent = GalleryNode{GalleryNodeKind::Category, row.node.id, {}};
        } else if (row.node.kind == GalleryNodeKind::Category) {
            for (const SuperGroup& g : super_groups()) {
                if (std::find(g.codes.begin(), g.codes.end(), row.node.id) != g.codes.end())
                    parent = GalleryNode{GalleryNodeKind::SuperGroup, std::string(g.id), {}};
            }
        }
        if (!parent)
            return std::monostate{};
        const bool shown = std::any_of(rows.begin(), rows.end(), [&](const GalleryTreeRow& r) { return r.node == *parent; });
        return shown ? GalleryTreeAction{TreeSelect{*parent}} : GalleryTreeAction{};
    }
    }
    return std::monostate{};
}

// All or nothing: one malformed entry anywhere gives an empty map, so the tree never shows part of
// a file. The groups object maps a category code to a list of sub-groups, each with a key, two
// names and a list of template ids.
SubGroupMap parse_template_groups(std::string_view text)
{
    auto parsed = json::parse(text);
    if (!parsed || !parsed->is_object())
        return {};
    const json::Value* schema = parsed->get("schema");
    if (!schema || schema->as_u64() != 1u)
        return {};
    const json::Value* groups = parsed->get("groups");
    if (!groups || !groups->as_object())
        return {};
    SubGroupMap out;
    for (const json::Member& code : groups->as_object()->members()) {
        const json::Array* list = code.value.as_array();
        if (!list)
            return {};
        std::vector<SubGroup> subs;
        for (const json::Value& g : *list) {
            SubGroup sub;
            auto key = text_member(g, "key"), en = text_member(g, "name_en"), ar = text_member(g, "name_ar");
            const json::Value* ids = g.get("ids");
            if (!key || !en || !ar || !ids || !ids->as_array())
                return {};
            sub.key = std::move(*key);
            sub.name_en = std::move(*en);
            sub.name_ar = std::move(*ar);
            for (const json::Value& id : *ids->as_array()) {
                if (!id.is_string())
                    return {};
                sub.ids.emplace_back(id.str());
            }
            subs.push_back(std::move(sub));
        }
        // Codes are not checked against super_groups(); one that no group lists is kept in the map
        // but never gets a row.
        out.emplace(code.key, std::move(subs));
    }
    return out;
}

// A file that is missing, too large or malformed gives an empty map, and the categories then have
// no sub-groups. An empty folder means a path relative to the working directory.
SubGroupMap load_template_groups(const std::string& folder)
{
    const std::string path = folder.empty() ? std::string(kGroupsFileName) : folder + "/" + std::string(kGroupsFileName);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    // One byte past the limit tells an oversized file from one of exactly the limit.
    std::string text(kMaxGroupsFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A shorter file ends the read early and sets the stream's fail state, so the byte count is
    // used and not the state.
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    if (got > kMaxGroupsFileBytes)
        return {};
    // Cuts off the unused zero bytes, which would otherwise reach the parser as part of the text.
    text.resize(got);
    return parse_template_groups(text);
}

}
