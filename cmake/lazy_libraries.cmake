# calvera_load_on_first_use(TARGET): the program TARGET loads its shared libraries when it first
# calls them instead of at start-up (see lazy_libraries.py). The program is linked once the ordinary
# way as TARGET-eager, which tells what it takes from which library; the stubs written from that go
# before the libraries of the real link, and --as-needed drops the libraries they stand for.
#
# Off where the stubs are not written for the machine or the tools are missing: the program is then
# linked the ordinary way.
find_package(Python3 COMPONENTS Interpreter)
find_program(CALVERA_LDD ldd)
find_package(Threads REQUIRED)
if(Python3_Interpreter_FOUND AND CALVERA_LDD AND CMAKE_NM AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
    set(calvera_lazy_default ON)
else()
    set(calvera_lazy_default OFF)
endif()
option(CALVERA_LAZY_LIBRARIES "Programs load their heavy shared libraries on first use" ${calvera_lazy_default})

function(calvera_load_on_first_use target)
    if(NOT CALVERA_LAZY_LIBRARIES)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    get_target_property(options ${target} COMPILE_OPTIONS)
    set(eager ${target}-eager)
    add_executable(${eager} ${sources})
    target_link_libraries(${eager} PRIVATE ${libraries})
    # Only its dynamic symbols and libraries are read: the rest of the symbol table and the debug
    # information would be disk space for nothing.
    target_link_options(${eager} PRIVATE -s)
    if(options)
        target_compile_options(${eager} PRIVATE ${options})
    endif()

    set(script ${PROJECT_SOURCE_DIR}/cmake/lazy_libraries.py)
    set(stubs ${CMAKE_CURRENT_BINARY_DIR}/${target}_first_use.c)
    add_custom_command(OUTPUT ${stubs}
        COMMAND ${Python3_EXECUTABLE} ${script} ${CMAKE_NM} ${CALVERA_LDD} $<TARGET_FILE:${eager}> ${stubs}
        DEPENDS ${eager} ${script}
        COMMENT "Writing the first-use stubs of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${stubs})
    target_link_options(${target} PRIVATE -Wl,--as-needed)
    target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
endfunction()
