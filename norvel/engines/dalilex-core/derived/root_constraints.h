#pragma once

#include <string_view>

namespace calvera::dalilex::derived {

// The letters that do not join the letter after them.
inline constexpr std::u32string_view kNonJoiningLetters = U"اأإآدذرزوىؤء";

// Whether a verb root may take a derived-form entry: its first letter among `first_radicals`
// (any hamza seat counting as ء), and `constraint` ("", "lafif-maqrun-wy" or "N:kind") holding.
[[nodiscard]] bool root_meets_constraint(std::string_view root, std::string_view first_radicals,
                                         std::string_view constraint);

}
