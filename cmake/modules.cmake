# calvera_module(NAME SOURCES...): the static library calvera_NAME, with src/ as its include root.
function(calvera_module name)
    add_library(calvera_${name} STATIC ${ARGN})
    target_include_directories(calvera_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(calvera_${name} PRIVATE ${CALVERA_WARNINGS})
endfunction()

# calvera_test(MODULE SOURCES... LIBS ...): one GoogleTest executable per module.
function(calvera_test module)
    cmake_parse_arguments(T "" "TIMEOUT" "LIBS" ${ARGN})
    set(target ${module}_tests)
    add_executable(${target} ${T_UNPARSED_ARGUMENTS})
    calvera_precompile_test_headers(${target})
    target_compile_options(${target} PRIVATE ${CALVERA_WARNINGS})
    target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    calvera_test_paths(${target})
    if(T_TIMEOUT)
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "TZ=UTC" TIMEOUT ${T_TIMEOUT})
    else()
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "TZ=UTC")
    endif()
endfunction()

# calvera_test_paths(TARGET): the checkout's paths, from the generated "test_paths.h". On the command line
# they would enter the cache key of every unit and of the precompiled header, so a fresh clone would
# compile every test again; in a header they change only the units that include it.
function(calvera_test_paths target)
    target_include_directories(${target} PRIVATE ${PROJECT_BINARY_DIR}/generated/tests)
endfunction()

# calvera_bench(NAME SOURCES... LIBS ...): a Google Benchmark executable, built but never run by CI.
function(calvera_bench name)
    cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
    add_executable(bench_${name} ${B_UNPARSED_ARGUMENTS})
    target_compile_options(bench_${name} PRIVATE ${CALVERA_WARNINGS})
    target_link_libraries(bench_${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# calvera_precompile_test_headers(TARGET): the standard library and GoogleTest, parsed once for a test
# executable instead of once in each of its units, where they were half the cost of a small unit. Our
# own headers stay out: in the precompiled header, a change to one would rebuild every test.
function(calvera_precompile_test_headers target)
    target_precompile_headers(${target} PRIVATE
        <algorithm> <array> <atomic> <chrono> <compare> <cstddef> <cstdint> <cstring>
        <functional> <iosfwd> <iostream> <limits> <map> <memory> <mutex> <optional> <ostream> <set>
        <span> <sstream> <stdexcept> <string> <string_view> <tuple> <type_traits> <unordered_map>
        <utility> <variant> <vector> <gtest/gtest.h>)
endfunction()

# calvera_component(NAME SOURCES...): the static library calvera_NAME of a folder under norvel/, with
# both src/ and norvel/ as include roots.
function(calvera_component name)
    add_library(calvera_${name} STATIC ${ARGN})
    target_include_directories(calvera_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/norvel)
    target_compile_options(calvera_${name} PRIVATE ${CALVERA_WARNINGS})
endfunction()
