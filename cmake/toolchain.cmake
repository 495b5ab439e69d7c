# Compiler, linker and cache settings shared by every target.

find_program(CALVERA_CCACHE ccache)
find_program(CALVERA_ENV env)
if(CALVERA_CCACHE AND CALVERA_ENV)
    # Units that start with a precompiled header are cached only where ccache may leave the header's
    # macros and time stamps out of the hash; this ccache takes no settings on its command line.
    set(CMAKE_C_COMPILER_LAUNCHER ${CALVERA_ENV} CCACHE_SLOPPINESS=pch_defines,time_macros ${CALVERA_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()

# CMake 3.25 has no linker-type setting, so mold goes in through the flags. A target linked in
# order (below) is linked by lld instead, which would refuse mold's options.
find_program(CALVERA_MOLD mold)
if(CALVERA_MOLD)
    # Without --no-fork, mold returns while a child of its own still holds the output open, so a
    # step that runs the new executable at once can fail with "Text file busy".
    add_link_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:CALVERA_LINKED_IN_ORDER>>>:-fuse-ld=mold;-Wl,--no-fork>")
endif()

# calvera_link_in_order(TARGET LIST): TARGET's functions are laid out in the order of the file LIST,
# one mangled name a line, ahead of the functions it does not name. A program whose runs touch a
# small part of its code spread over the whole text segment faults in far fewer pages when that part
# sits together. mold cannot order symbols, so the target is linked by lld where it is found and the
# ordinary way elsewhere. The list may be stale: names the program no longer has are skipped without
# a warning and functions missing from it keep their place after the listed ones. Editing the list
# relinks the target.
find_program(CALVERA_LLD ld.lld)
function(calvera_link_in_order target list)
    if(NOT CALVERA_LLD)
        return()
    endif()
    set_target_properties(${target} PROPERTIES CALVERA_LINKED_IN_ORDER ON LINK_DEPENDS ${list})
    target_link_options(${target} PRIVATE -fuse-ld=lld -Wl,--symbol-ordering-file=${list}
                        -Wl,--no-warn-symbol-ordering)
endfunction()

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
