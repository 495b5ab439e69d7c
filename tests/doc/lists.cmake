calvera_test(doc_lists
    ${CMAKE_CURRENT_LIST_DIR}/lists_fragment_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lists_label_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lists_range_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lists_table_edit_test.cpp
    LIBS calvera_doc_lists
)
