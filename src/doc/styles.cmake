# Styles and the style sheet, table styles, resolution of effective formatting and the built-in sheet.
find_package(ICU REQUIRED COMPONENTS uc)

calvera_module(doc_styles
    ${CMAKE_CURRENT_LIST_DIR}/builtin_styles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/resolve.cpp
    ${CMAKE_CURRENT_LIST_DIR}/resolved.cpp
    ${CMAKE_CURRENT_LIST_DIR}/style_sheet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/table_style.cpp
)
target_link_libraries(calvera_doc_styles PUBLIC calvera_doc_props calvera_base PRIVATE ICU::uc)
