// The built-in catalogue document and the models' licence text, bracketed by start and end symbols
// that catalog.cpp reads.
    .section .rodata.calvera_translation, "a"

#define CALVERA_TRANSLATION_DATA(name, file)  \
    .balign 16;                               \
    .global name##_start;                     \
    .global name##_end;                       \
name##_start:                                 \
    .incbin file;                             \
name##_end:                                   \
    .byte 0

CALVERA_TRANSLATION_DATA(calvera_translation_catalog, "catalog.json")
CALVERA_TRANSLATION_DATA(calvera_model_license, "MPL-2.0.txt")

    .section .note.GNU-stack, "", @progbits
