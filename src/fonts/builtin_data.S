// The built-in faces, in the order the font database registers them. Each file is bracketed by a
// start and an end symbol; the table in builtin_faces.cpp reads them.
    .section .rodata.calvera_builtin_fonts, "a"

#define CALVERA_FONT(name, file)  \
    .balign 16;                   \
    .global name##_start;         \
    .global name##_end;           \
name##_start:                     \
    .incbin file;                 \
name##_end:                       \
    .byte 0

CALVERA_FONT(calvera_font_sans_regular, "SourceSans3-Regular.ttf")
CALVERA_FONT(calvera_font_sans_semibold, "SourceSans3-Semibold.ttf")
CALVERA_FONT(calvera_font_sans_bold, "SourceSans3-Bold.ttf")
CALVERA_FONT(calvera_font_sans_italic, "SourceSans3-It.ttf")
CALVERA_FONT(calvera_font_serif_regular, "SourceSerif4-Regular.ttf")
CALVERA_FONT(calvera_font_serif_italic, "SourceSerif4-It.ttf")
CALVERA_FONT(calvera_font_serif_semibold, "SourceSerif4-Semibold.ttf")
CALVERA_FONT(calvera_font_serif_bold, "SourceSerif4-Bold.ttf")
CALVERA_FONT(calvera_font_serif_bold_italic, "SourceSerif4-BoldIt.ttf")
CALVERA_FONT(calvera_font_inter_regular, "Inter-Regular.otf")
CALVERA_FONT(calvera_font_inter_medium, "Inter-Medium.otf")
CALVERA_FONT(calvera_font_inter_semibold, "Inter-SemiBold.otf")
CALVERA_FONT(calvera_font_mono_regular, "JetBrainsMono-Regular.ttf")

    .section .note.GNU-stack, "", @progbits
