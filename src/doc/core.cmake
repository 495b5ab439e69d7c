# Model core: math nodes, content controls, inline objects, review records, character classes and
# collation keys.
find_package(ICU REQUIRED COMPONENTS uc)

calvera_module(doc_core
    ${CMAKE_CURRENT_LIST_DIR}/char_class.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/inline_object.cpp
    ${CMAKE_CURRENT_LIST_DIR}/math.cpp
)
target_link_libraries(calvera_doc_core PUBLIC calvera_doc_props calvera_base PRIVATE ICU::uc)
