#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

// The closed word classes that govern clauses and cases: inna and her sisters, kana and her sisters,
// the subjunctive and jussive particles, the simple prepositions, the complete kana verbs and the
// five nouns. Built once from lists compiled into the program.
namespace calvera::orq::roles {

struct ClosedLists {
    std::map<std::string, std::set<std::string>> classes;  // "inna", "kana", "sub", "jus", "prep-simple"
    std::set<std::string> kana_tamma;
    std::set<std::string> five_nouns;
    std::map<std::string, std::string> kana_particles;  // second word -> the particle before it
};

[[nodiscard]] tl::expected<std::set<std::string>, std::string> parse_closed_list_strict(std::string_view text);
[[nodiscard]] tl::expected<std::set<std::string>, std::string> parse_closed_list_lenient(std::string_view text);
[[nodiscard]] tl::expected<ClosedLists, std::string> load_closed_lists();

[[nodiscard]] bool class_contains(const ClosedLists&, std::string_view klass, std::string_view word);
[[nodiscard]] bool class_contains_skeleton(const ClosedLists&, std::string_view klass, std::string_view word);
[[nodiscard]] bool is_complete_kana(const ClosedLists&, std::string_view word);
[[nodiscard]] bool is_five_noun(const ClosedLists&, std::string_view word);
[[nodiscard]] std::optional<std::string> particle_before(const ClosedLists&, std::string_view word);

}
