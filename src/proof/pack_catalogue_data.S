// The built-in proofing pack catalogue, bracketed by start and end symbols that
// pack_catalogue.cpp reads.
    .section .rodata.calvera_proofing_packs, "a"
    .balign 16
    .global calvera_proofing_pack_catalog_start
    .global calvera_proofing_pack_catalog_end
calvera_proofing_pack_catalog_start:
    .incbin "pack_catalogue.json"
calvera_proofing_pack_catalog_end:
    .byte 0

    .section .note.GNU-stack, "", @progbits
