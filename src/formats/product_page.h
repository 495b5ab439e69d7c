#pragma once

#include <string_view>

namespace calvera::formats {

// The address of the product's page on the maker's web site (a build setting), named in files the
// program writes and in the automation server's description.
[[nodiscard]] std::string_view product_page();

}
