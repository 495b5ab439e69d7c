#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::text {

// One base character with the marks written on it. The marks are distinct and in ascending code
// point order, so the order in which they were typed never shows. Base U+0000 holds the marks that
// stand before the first base.
struct LetterCluster {
    char32_t base = 0;
    std::string marks;
    friend bool operator==(const LetterCluster&, const LetterCluster&) = default;
};

[[nodiscard]] std::vector<LetterCluster> letter_clusters(std::string_view text);
// Whether a partly vocalised word is compatible with a fully vocalised form: the full form may
// carry more marks than the partial one, never fewer or other ones.
[[nodiscard]] bool vocalized_forms_agree(std::string_view partial, std::string_view full);
[[nodiscard]] std::string join_clusters(std::span<const LetterCluster> clusters);
void join_clusters(std::span<const LetterCluster> clusters, std::string& out);
// Removes the marks that long-vowel letters do not carry in a generated form.
[[nodiscard]] std::string tidy_vocalized_form(std::string_view text);
void append_cluster_bases(std::span<const LetterCluster> clusters, std::string& out);
// Writes each hamza of a generated, vocalised word on the seat its vowels call for.
[[nodiscard]] std::string place_hamza_seats(std::string_view text);

}
