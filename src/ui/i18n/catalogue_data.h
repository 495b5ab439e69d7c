#pragma once

// The catalogue texts compiled into the program, as their UTF-8 sources hold them.

#include <string_view>

namespace calvera::ui {

enum class EmbeddedCatalogue {
    Arabic,
    French,
    German,
    Spanish,
    Italian,
    PortugueseBrazil,
    Russian,
    Polish,
    Turkish,
    Ukrainian,
    Swedish,
    Czech,
    Croatian,
    Serbian,
    SerbianLatin,
    Bulgarian,
    Hungarian,
    Vietnamese,
    ChineseSimplified,
    Japanese,
    Korean,
    ChineseTraditional,
    Estonian,
    MenuLabels,
};

[[nodiscard]] std::string_view embedded_catalogue(EmbeddedCatalogue which);

}
