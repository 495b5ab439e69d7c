/*
 * Wraps plain text with default character properties into a paragraph block.
 */
#include "lists_fragment_fixtures.h"

namespace calvera::doc {
namespace lists_fragment_fixtures {

Block text_block(std::string_view text) { return Block(paragraph_from_text(text, CharProps{})); }

}
}
