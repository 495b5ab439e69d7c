# Compiler, linker and cache settings shared by every target.

find_program(CALVERA_CCACHE ccache)
find_program(CALVERA_ENV env)
if(CALVERA_CCACHE AND CALVERA_ENV)
    # Units that start with a precompiled header are cached only where ccache may leave the header's
    # macros and time stamps out of the hash; this ccache takes no settings on its command line.
    set(CMAKE_C_COMPILER_LAUNCHER ${CALVERA_ENV} CCACHE_SLOPPINESS=pch_defines,time_macros ${CALVERA_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()

# CMake 3.25 has no linker-type setting, so mold goes in through the flags.
find_program(CALVERA_MOLD mold)
if(CALVERA_MOLD)
    # Without --no-fork, mold returns while a child of its own still holds the output open, so a
    # step that runs the new executable at once can fail with "Text file busy".
    add_link_options(-fuse-ld=mold -Wl,--no-fork)
endif()

add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections)

if(CALVERA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Warnings apply to our own code only; third-party headers come in as system includes.
set(CALVERA_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
# GCC 12 with full optimisation reports string concatenation inside libstdc++ as overlapping copies
# (GCC bug 105329): the warning points into the standard library and no rewrite of ours makes it go
# for good.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    list(APPEND CALVERA_WARNINGS $<$<CONFIG:Release,RelWithDebInfo>:-Wno-restrict>)
endif()
