// The splash faces, their licence and the application picture, bracketed by start and end symbols that
// splash_faces.cpp and app_picture.cpp read.
    .section .rodata.calvera_splash_faces, "a"

#define CALVERA_FACE(name, file)  \
    .balign 16;                   \
    .global name##_start;         \
    .global name##_end;           \
name##_start:                     \
    .incbin file;                 \
name##_end:                       \
    .byte 0

CALVERA_FACE(calvera_splash_outfit_regular, "Outfit-Regular.ttf")
CALVERA_FACE(calvera_splash_outfit_semibold, "Outfit-SemiBold.ttf")
CALVERA_FACE(calvera_app_picture, "app-picture.png")
// The faces' licence, which the About page shows with them.
CALVERA_FACE(calvera_outfit_licence, "Outfit-OFL.txt")

    .section .note.GNU-stack, "", @progbits
