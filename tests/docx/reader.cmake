calvera_test(docx_read
    ${CMAKE_CURRENT_LIST_DIR}/read_docx_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/read_values_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/read_soffice_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_package.cpp
    LIBS calvera_docx_read
)
target_link_libraries(docx_read_tests PRIVATE PkgConfig::CALVERA_TEST_LIBZIP PkgConfig::CALVERA_TEST_GSF)
