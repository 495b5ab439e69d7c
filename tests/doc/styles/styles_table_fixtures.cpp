/*
 * Builds a thin grey border and bold-only character properties for the table style tests.
 */
#include "styles_table_fixtures.h"

namespace calvera::doc {
namespace styles_table_fixtures {

Border line(std::uint8_t shade)
{
    return Border{BorderStyle::Single, 0.5f, Rgb{shade, shade, shade}, 0};
}

CharProps bold()
{
    CharProps chr;
    chr.bold = true;
    return chr;
}

}
}
