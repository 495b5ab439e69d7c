calvera_test(docx_write
    ${CMAKE_CURRENT_LIST_DIR}/write_docx_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/write_parts_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/write_props_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/write_roundtrip_test.cpp
    LIBS calvera_docx_write calvera_docx_read
)
# The packing test inspects the written archive with the library that wrote it.
target_link_libraries(docx_write_tests PRIVATE PkgConfig::CALVERA_TEST_LIBZIP)
