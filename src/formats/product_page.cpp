/*
 * Returns a view of text fixed by a build-time macro.
 */
#include "formats/product_page.h"

namespace calvera::formats {

std::string_view product_page()
{
    return CALVERA_PRODUCT_PAGE;
}

}
