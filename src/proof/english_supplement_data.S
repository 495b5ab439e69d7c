// The built-in English supplement word list, bracketed by start and end symbols that
// lang/english_words.cpp reads.
    .section .rodata.calvera_english_supplement, "a"
    .balign 16
    .global calvera_english_supplement_start
    .global calvera_english_supplement_end
calvera_english_supplement_start:
    .incbin "english_supplement.txt"
calvera_english_supplement_end:
    .byte 0

    .section .note.GNU-stack, "", @progbits
