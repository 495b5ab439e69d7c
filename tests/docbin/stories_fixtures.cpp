/*
 * Builds a document whose whole text is the main story, and reads one back, recording a failed
 * read and going on with an empty document.
 */
#include "stories_fixtures.h"

namespace calvera::docbin {
namespace stories_fixtures {

DocBuilder main_text(std::u16string text)
{
    DocBuilder b;
    b.text = std::move(text);
    b.ccp_text = static_cast<std::uint32_t>(b.text.size());
    return b;
}

doc::Document read_ok(const DocBuilder& b)
{
    auto read = read_doc(b.build(), std::nullopt);
    if (!read) {
        ADD_FAILURE() << read.error().message();
        return doc::Document{};
    }
    return std::move(*read);
}

}
}
