#pragma once

#include "engines/dalilex-core/nouns/data_set.h"

namespace calvera::dalilex::nouns {

// The known roots that fill each rule-draft pattern, filed by the length of the form they make, so
// a word is matched only against forms of its own length. Fills `root_list` and `rule_draft_forms`.
void build_rule_draft_index(NounDataSet& data);

// Every pattern by the length of its bare template, with the known roots that fill it.
void build_pattern_matchers(NounDataSet& data);

// Every arabized-noun inflection row as a letter template in one trie, with the roots its noun
// type admits. Fills the arabize templates, trie, root groups and the two letter bounds.
void build_arabize_template_index(NounDataSet& data);

}
