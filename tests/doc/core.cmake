calvera_test(doc_core
    ${CMAKE_CURRENT_LIST_DIR}/core_char_class_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_collation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_content_control_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_fields_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_inline_object_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_math_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_review_test.cpp
    LIBS calvera_doc_core
)
