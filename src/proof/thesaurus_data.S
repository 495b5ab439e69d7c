// The built-in thesaurus, bracketed by start and end symbols that thesaurus.cpp reads.
    .section .rodata.calvera_thesaurus, "a"
    .balign 16
    .global calvera_thesaurus_start
    .global calvera_thesaurus_end
calvera_thesaurus_start:
    .incbin "thesaurus.tsv"
calvera_thesaurus_end:
    .byte 0

    .section .note.GNU-stack, "", @progbits
