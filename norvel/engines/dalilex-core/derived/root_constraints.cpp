/*
 * Decides whether a root may take a derived-form entry by testing its first letter and then a
 * single constraint, both of which must hold. An empty letter list or constraint passes, while a
 * constraint that cannot be parsed or has an unknown kind fails.
 */
#include "engines/dalilex-core/derived/root_constraints.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include <algorithm>
#include <charconv>

namespace calvera::dalilex::derived {

namespace {

bool is_non_joining(char32_t c) { return kNonJoiningLetters.find(c) != std::u32string_view::npos; }

}

bool root_meets_constraint(std::string_view root, std::string_view first_radicals, std::string_view constraint)
{
    const std::u32string letters = text::to_chars(root);
    const char32_t first = letters.empty() ? 0 : letters.front();
    if (!first_radicals.empty()) {
        const char32_t probe = std::u32string_view(U"أإآؤئء").find(first) != std::u32string_view::npos ? U'ء' : first;
        const std::u32string allowed = text::to_chars(first_radicals);
        if (allowed.find(probe) == std::u32string::npos)
            return false;
    }
    if (constraint.empty())
        return true;
    if (constraint == "lafif-maqrun-wy")
        return letters.size() == 3 && letters[1] == 0x0648 && letters[2] == 0x064A;
    const std::size_t colon = constraint.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view position = constraint.substr(0, colon);
    const std::string_view kind = constraint.substr(colon + 1);
    // One leading plus is accepted here because from_chars does not take it.
    if (!position.empty() && position.front() == '+')
        position.remove_prefix(1);
    // The digit check also rules out a minus sign. Positions count from 1: on a three-letter root
    // "2:ya" tests the middle letter, while "0:ya" and "4:ya" fail on range before any letter is
    // read.
    if (position.empty() || !std::all_of(position.begin(), position.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(position.data(), position.data() + position.size(), n);
    if (ec != std::errc() || end != position.data() + position.size() || n < 1 || n > letters.size())
        return false;
    const char32_t c = letters[n - 1];
    if (kind == "ya")
        return c == 0x064A;
    if (kind == "not-ya")
        return c != 0x064A;
    if (kind == "joining")
        return !is_non_joining(c);
    if (kind == "nonjoining")
        return is_non_joining(c);
    return false;
}

}
