calvera_test(doc_styles
    ${CMAKE_CURRENT_LIST_DIR}/styles_builtin_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/styles_resolve_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/styles_resolved_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/styles_sheet_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/styles_table_test.cpp
    LIBS calvera_doc_styles
)
