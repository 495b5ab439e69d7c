#pragma once

#include "engines/dalilex-core/api/database.h"
#include "engines/dalilex-core/text/letter_clusters.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::derived {

// A template split by letter: the marks are the template's mark codes in upper case, in order.
[[nodiscard]] std::vector<text::LetterCluster> template_clusters(std::string_view templ);
// Replaces the vowel codes of one cluster, keeping its shadda codes unless the new codes bring one.
void set_cluster_vowel(std::vector<text::LetterCluster>& clusters, std::size_t index, std::string_view codes);
[[nodiscard]] std::string indefinite_accusative(std::vector<text::LetterCluster> clusters, bool diptote,
                                                std::uint8_t hamza_variant);

// One inflected form of a derived-form entry, still a template with its root digits:
// number "singular", "dual", "feminine-plural" or "masculine-plural"; case "nom", "acc", "gen";
// state "indefinite", "definite", "idafa" or "possessive"; `plain` leaves out tanween.
[[nodiscard]] std::string inflect_derived_form(const Row& entry, std::string_view number, std::string_view case_,
                                               std::string_view state, std::string_view suffix,
                                               std::uint8_t hamza_variant, bool plain);

}
