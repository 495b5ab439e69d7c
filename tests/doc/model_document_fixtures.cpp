/*
 * Makes plain text paragraphs as shared blocks for the document tests.
 */
#include "model_document_fixtures.h"

namespace model_document_fixtures {

SharedBlock para(std::string_view text) { return share_block(Block(paragraph_from_text(text, CharProps{}))); }

}
