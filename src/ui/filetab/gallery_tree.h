#pragma once

// The tree beside the template gallery's cards: fixed entries (all, recent, favourites, the user's
// own), seven super-groups that open into the template categories, and the named sub-groups of a
// category read from "templates.groups.json". This is the model: which templates a node holds, the
// rows shown for a set of expanded nodes with their counts, and the arrow keys over the rows.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::ui::filetab {

inline constexpr std::uint64_t kMaxGroupsFileBytes = 1048576;
inline constexpr std::string_view kGroupsFileName = "templates.groups.json";

enum class GalleryNodeKind : std::uint8_t { All, Recent, Favourites, User, SuperGroup, Category, SubGroup };

struct GalleryNode {
    GalleryNodeKind kind = GalleryNodeKind::All;
    std::string id;   // the super-group id or the category code
    std::string sub;  // the sub-group key
    friend bool operator==(const GalleryNode&, const GalleryNode&) = default;
};

struct SuperGroup {
    std::string_view id;
    std::string_view name_en;
    std::string_view name_ar;
    std::vector<std::string_view> codes;
};
[[nodiscard]] const std::vector<SuperGroup>& super_groups();

struct SubGroup {
    std::string key;
    std::string name_en;
    std::string name_ar;
    std::vector<std::string> ids;
    friend bool operator==(const SubGroup&, const SubGroup&) = default;
};
using SubGroupMap = std::map<std::string, std::vector<SubGroup>, std::less<>>;

// What the tree reads of the gallery: each template's id and category, the favourite and recent
// ids, and the sub-groups by category code.
struct GalleryTemplate {
    std::string id;
    std::string category;
};
struct GalleryContext {
    std::vector<GalleryTemplate> templates;
    std::vector<std::string> favourites;
    std::vector<std::string> recents;
    SubGroupMap groups;
};

struct GalleryTreeRow {
    GalleryNode node;
    std::uint64_t count = 0;
    bool expandable = false;
    bool expanded = false;
    std::uint8_t depth = 0;
};

[[nodiscard]] std::string gallery_node_key(const GalleryNode& node);
[[nodiscard]] bool gallery_node_matches(const GalleryContext& context, const GalleryNode& node,
                                        const GalleryTemplate& entry);
[[nodiscard]] std::vector<GalleryTreeRow> gallery_tree_rows(const GalleryContext& context,
                                                            const std::set<std::string, std::less<>>& expanded);

enum class TreeKey : std::uint8_t { Previous, Next, Open, Close, First, Last };
struct TreeSelect {
    GalleryNode node;
};
struct TreeExpand {
    GalleryNode node;
};
struct TreeCollapse {
    GalleryNode node;
};
using GalleryTreeAction = std::variant<std::monostate, TreeSelect, TreeExpand, TreeCollapse>;
// `key` is the action the pressed key stands for: the caller maps the arrows, mirrored in Arabic.
[[nodiscard]] GalleryTreeAction gallery_tree_navigate(const std::vector<GalleryTreeRow>& rows,
                                                      const GalleryNode& selected, TreeKey key);

// The sub-groups of "templates.groups.json" in `folder`; empty for a missing, oversized or
// malformed file, or one of another schema.
[[nodiscard]] SubGroupMap load_template_groups(const std::string& folder);
[[nodiscard]] SubGroupMap parse_template_groups(std::string_view text);

}
