calvera_test(doc_edits
    ${CMAKE_CURRENT_LIST_DIR}/edits_builders_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edits_control_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edits_fields_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edits_fragment_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edits_random_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edits_range_test.cpp
    LIBS calvera_doc_edits
)
