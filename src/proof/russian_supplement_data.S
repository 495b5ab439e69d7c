// The built-in Russian supplement word list, bracketed by start and end symbols that
// lang/russian_supplement.cpp reads.
    .section .rodata.calvera_russian_supplement, "a"
    .balign 16
    .global calvera_russian_supplement_start
    .global calvera_russian_supplement_end
calvera_russian_supplement_start:
    .incbin "russian_supplement.tsv"
calvera_russian_supplement_end:
    .byte 0

    .section .note.GNU-stack, "", @progbits
