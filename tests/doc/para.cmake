calvera_test(doc_para
    ${CMAKE_CURRENT_LIST_DIR}/number_format_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/para_edit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/para_paragraph_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/para_random_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/segmentation_test.cpp
    LIBS calvera_doc_para
)
