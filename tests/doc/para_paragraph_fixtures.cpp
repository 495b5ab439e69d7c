/*
 * Builds a paragraph from text pieces, replacing each kObj marker in them with the next entry of
 * objects, in order across all pieces.
 */
#include "para_paragraph_fixtures.h"

namespace calvera::doc {
namespace para_paragraph_fixtures {

Paragraph make(std::vector<std::pair<std::string, CharProps>> pieces, std::vector<InlineObject> objects)
{
    Paragraph p = new_paragraph();
    std::size_t object = 0;
    for (auto& [text, props] : pieces) {
        std::size_t from = 0;
        // The comparison allows equality because a marker at the end leaves from at the text size,
        // where find is still valid and ends the loop.
        while (from <= text.size()) {
            const std::size_t at = text.find(kObj, from);
            const std::string plain = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
            if (!plain.empty()) {
                EXPECT_TRUE(insert_text_in_paragraph(p, p.text().size(), plain, props).has_value());
            }
            if (at == std::string::npos)
                break;
            // More markers than objects makes at() throw.
            EXPECT_TRUE(insert_object_in_paragraph(p, p.text().size(), std::move(objects.at(object++)), props));
            from = at + kObj.size();
        }
    }
    return p;
}

}
}
