/*
 * Hands out the translation texts embedded in the program as string views. Each text lies between
 * a start and an end symbol supplied by the assembler unit, and the lookup turns the pair for the
 * requested catalogue into a view without copying or parsing anything. No state is kept, so calls
 * may come in any order and from several threads at once. Splitting a text into entries and
 * refusing faulty ones is left to the i18n code that asks for it.
 */
#include "ui/i18n/catalogue_data.h"

extern "C" {
// Declared as arrays of unknown size because only their addresses matter: a symbol marks a
// position in the data and holds no pointer. Declared as `const char*`, the first bytes of the
// text would be read as an address. C linkage keeps the names unmangled, so they must match the
// assembler's symbols exactly.
extern const char calvera_catalogue_ar_start[];
extern const char calvera_catalogue_ar_end[];
extern const char calvera_catalogue_fr_start[];
extern const char calvera_catalogue_fr_end[];
extern const char calvera_catalogue_de_start[];
extern const char calvera_catalogue_de_end[];
extern const char calvera_catalogue_es_start[];
extern const char calvera_catalogue_es_end[];
extern const char calvera_catalogue_it_start[];
extern const char calvera_catalogue_it_end[];
extern const char calvera_catalogue_pt_br_start[];
extern const char calvera_catalogue_pt_br_end[];
extern const char calvera_catalogue_ru_start[];
extern const char calvera_catalogue_ru_end[];
extern const char calvera_catalogue_pl_start[];
extern const char calvera_catalogue_pl_end[];
extern const char calvera_catalogue_tr_start[];
extern const char calvera_catalogue_tr_end[];
extern const char calvera_catalogue_uk_start[];
extern const char calvera_catalogue_uk_end[];
extern const char calvera_catalogue_sv_start[];
extern const char calvera_catalogue_sv_end[];
extern const char calvera_catalogue_cs_start[];
extern const char calvera_catalogue_cs_end[];
extern const char calvera_catalogue_hr_start[];
extern const char calvera_catalogue_hr_end[];
extern const char calvera_catalogue_sr_start[];
extern const char calvera_catalogue_sr_end[];
extern const char calvera_catalogue_sr_latn_start[];
extern const char calvera_catalogue_sr_latn_end[];
extern const char calvera_catalogue_bg_start[];
extern const char calvera_catalogue_bg_end[];
extern const char calvera_catalogue_hu_start[];
extern const char calvera_catalogue_hu_end[];
extern const char calvera_catalogue_vi_start[];
extern const char calvera_catalogue_vi_end[];
extern const char calvera_catalogue_zh_hans_start[];
extern const char calvera_catalogue_zh_hans_end[];
extern const char calvera_catalogue_ja_start[];
extern const char calvera_catalogue_ja_end[];
extern const char calvera_catalogue_ko_start[];
extern const char calvera_catalogue_ko_end[];
extern const char calvera_catalogue_zh_hant_start[];
extern const char calvera_catalogue_zh_hant_end[];
extern const char calvera_catalogue_et_start[];
extern const char calvera_catalogue_et_end[];
extern const char calvera_catalogue_menu_labels_start[];
extern const char calvera_catalogue_menu_labels_end[];
}

namespace calvera::ui {

namespace {

// The end symbol marks the first byte after the text, so the difference is the length in bytes: a
// start at 1000 and an end at 1240 give 240. Both pointers must belong to the same text, with the
// end not before the start, or the cast to an unsigned size gives a huge length. Nothing here
// promises a terminating zero.
std::string_view between(const char* start, const char* end)
{
    return {start, static_cast<std::size_t>(end - start)};
}

}

// A new catalogue needs an enumerator, a symbol pair and a case here. The compiler cannot tell
// when a case joins the start of one text to the end of another.
std::string_view embedded_catalogue(EmbeddedCatalogue which)
{
    switch (which) {
    case EmbeddedCatalogue::Arabic:
        return between(calvera_catalogue_ar_start, calvera_catalogue_ar_end);
    case EmbeddedCatalogue::French:
        return between(calvera_catalogue_fr_start, calvera_catalogue_fr_end);
    case EmbeddedCatalogue::German:
        return between(calvera_catalogue_de_start, calvera_catalogue_de_end);
    case EmbeddedCatalogue::Spanish:
        return between(calvera_catalogue_es_start, calvera_catalogue_es_end);
    case EmbeddedCatalogue::Italian:
        return between(calvera_catalogue_it_start, calvera_catalogue_it_end);
    case EmbeddedCatalogue::PortugueseBrazil:
        return between(calvera_catalogue_pt_br_start, calvera_catalogue_pt_br_end);
    case EmbeddedCatalogue::Russian:
        return between(calvera_catalogue_ru_start, calvera_catalogue_ru_end);
    case EmbeddedCatalogue::Polish:
        return between(calvera_catalogue_pl_start, calvera_catalogue_pl_end);
    case EmbeddedCatalogue::Turkish:
        return between(calvera_catalogue_tr_start, calvera_catalogue_tr_end);
    case EmbeddedCatalogue::Ukrainian:
        return between(calvera_catalogue_uk_start, calvera_catalogue_uk_end);
    case EmbeddedCatalogue::Swedish:
        return between(calvera_catalogue_sv_start, calvera_catalogue_sv_end);
    case EmbeddedCatalogue::Czech:
        return between(calvera_catalogue_cs_start, calvera_catalogue_cs_end);
    case EmbeddedCatalogue::Croatian:
        return between(calvera_catalogue_hr_start, calvera_catalogue_hr_end);
    case EmbeddedCatalogue::Serbian:
        return between(calvera_catalogue_sr_start, calvera_catalogue_sr_end);
    case EmbeddedCatalogue::SerbianLatin:
        return between(calvera_catalogue_sr_latn_start, calvera_catalogue_sr_latn_end);
    case EmbeddedCatalogue::Bulgarian:
        return between(calvera_catalogue_bg_start, calvera_catalogue_bg_end);
    case EmbeddedCatalogue::Hungarian:
        return between(calvera_catalogue_hu_start, calvera_catalogue_hu_end);
    case EmbeddedCatalogue::Vietnamese:
        return between(calvera_catalogue_vi_start, calvera_catalogue_vi_end);
    case EmbeddedCatalogue::ChineseSimplified:
        return between(calvera_catalogue_zh_hans_start, calvera_catalogue_zh_hans_end);
    case EmbeddedCatalogue::Japanese:
        return between(calvera_catalogue_ja_start, calvera_catalogue_ja_end);
    case EmbeddedCatalogue::Korean:
        return between(calvera_catalogue_ko_start, calvera_catalogue_ko_end);
    case EmbeddedCatalogue::ChineseTraditional:
        return between(calvera_catalogue_zh_hant_start, calvera_catalogue_zh_hant_end);
    case EmbeddedCatalogue::Estonian:
        return between(calvera_catalogue_et_start, calvera_catalogue_et_end);
    case EmbeddedCatalogue::MenuLabels:
        return between(calvera_catalogue_menu_labels_start, calvera_catalogue_menu_labels_end);
    }
    // Reached only by a value that matches no enumerator, such as a cast integer. The empty view
    // parses to a catalogue without entries.
    return {};
}

}
