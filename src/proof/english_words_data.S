// The system's English word list, one word a line as the distribution ships it, bracketed by start
// and end symbols that lang/english_words.cpp reads.
    .section .rodata.calvera_english_words, "a"
    .balign 16
    .global calvera_english_words_start
    .global calvera_english_words_end
calvera_english_words_start:
    .incbin "american-english"
calvera_english_words_end:
    .byte 0

    .section .note.GNU-stack, "", @progbits
