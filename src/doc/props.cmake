calvera_module(doc_props
    ${CMAKE_CURRENT_LIST_DIR}/overlay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/prop_values.cpp
    ${CMAKE_CURRENT_LIST_DIR}/prop_values_symbols.cpp
    ${CMAKE_CURRENT_LIST_DIR}/props.cpp
    ${CMAKE_CURRENT_LIST_DIR}/props_json.cpp
    ${CMAKE_CURRENT_LIST_DIR}/section.cpp
)
target_link_libraries(calvera_doc_props PUBLIC calvera_base calvera_json)
