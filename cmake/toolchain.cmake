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
    add_link_options(-fuse-ld=mold)
endif()

add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections)

if(CALVERA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# calvera_link_at_fixed_address(TARGET): the program TARGET is linked position-dependent. A
# position-independent program of this size carries some 32,000 relative relocations (every
# vtable, command spec, field table and string table entry that holds an address), and the loader
# applies all of them before main: it writes every page of the program's relocated data, some 120
# pages, on every start, which took about a fifth of the bare start-up's time. At a fixed address
# those pointers are final in the file and stay shared with the page cache. The
# libraries, stack and heap are still placed at random. Sanitizer and fuzzing builds keep the
# default: their run-times lay out the address space themselves and nobody times them.
function(calvera_link_at_fixed_address target)
    if(CALVERA_SANITIZE OR CALVERA_FUZZ OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
        return()
    endif()
    target_link_options(${target} PRIVATE -no-pie)
endfunction()

# Warnings apply to our own code only; third-party headers come in as system includes.
set(CALVERA_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
# GCC 12 with full optimisation reports string concatenation inside libstdc++ as overlapping copies
# (GCC bug 105329): the warning points into the standard library and no rewrite of ours makes it go
# for good.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    list(APPEND CALVERA_WARNINGS $<$<CONFIG:Release,RelWithDebInfo>:-Wno-restrict>)
endif()
