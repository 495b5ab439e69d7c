// The interface catalogues, bracketed by start and end symbols that catalogue_data.cpp reads.
    .section .rodata.calvera_catalogues, "a"

#define CALVERA_CATALOGUE(name, file)  \
    .balign 16;                        \
    .global name##_start;              \
    .global name##_end;                \
name##_start:                          \
    .incbin file;                      \
name##_end:                            \
    .byte 0

CALVERA_CATALOGUE(calvera_catalogue_ar, "ar.tsv")
CALVERA_CATALOGUE(calvera_catalogue_fr, "fr.tsv")
CALVERA_CATALOGUE(calvera_catalogue_de, "de.tsv")
CALVERA_CATALOGUE(calvera_catalogue_es, "es.tsv")
CALVERA_CATALOGUE(calvera_catalogue_it, "it.tsv")
CALVERA_CATALOGUE(calvera_catalogue_pt_br, "pt-br.tsv")
CALVERA_CATALOGUE(calvera_catalogue_ru, "ru.tsv")
CALVERA_CATALOGUE(calvera_catalogue_pl, "pl.tsv")
CALVERA_CATALOGUE(calvera_catalogue_tr, "tr.tsv")
CALVERA_CATALOGUE(calvera_catalogue_uk, "uk.tsv")
CALVERA_CATALOGUE(calvera_catalogue_sv, "sv.tsv")
CALVERA_CATALOGUE(calvera_catalogue_cs, "cs.tsv")
CALVERA_CATALOGUE(calvera_catalogue_hr, "hr.tsv")
CALVERA_CATALOGUE(calvera_catalogue_sr, "sr.tsv")
CALVERA_CATALOGUE(calvera_catalogue_sr_latn, "sr-latn.tsv")
CALVERA_CATALOGUE(calvera_catalogue_bg, "bg.tsv")
CALVERA_CATALOGUE(calvera_catalogue_hu, "hu.tsv")
CALVERA_CATALOGUE(calvera_catalogue_vi, "vi.tsv")
CALVERA_CATALOGUE(calvera_catalogue_zh_hans, "zh-hans.tsv")
CALVERA_CATALOGUE(calvera_catalogue_ja, "ja.tsv")
CALVERA_CATALOGUE(calvera_catalogue_ko, "ko.tsv")
CALVERA_CATALOGUE(calvera_catalogue_zh_hant, "zh-hant.tsv")
CALVERA_CATALOGUE(calvera_catalogue_et, "et.tsv")
CALVERA_CATALOGUE(calvera_catalogue_menu_labels, "menu-labels.tsv")

    .section .note.GNU-stack, "", @progbits
