calvera_test(doc_props
    ${CMAKE_CURRENT_LIST_DIR}/props_json_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/props_overlay_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/props_records_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/props_section_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/props_values_test.cpp
    LIBS calvera_doc_props
)
