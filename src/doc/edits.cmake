# Range deletion, content controls, fragments, fields and notes, default list levels and builders.
find_package(ICU REQUIRED COMPONENTS uc)

calvera_module(doc_edits
    ${CMAKE_CURRENT_LIST_DIR}/builders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/control.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fields.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fragment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/range_edit.cpp
)
target_link_libraries(calvera_doc_edits PUBLIC calvera_doc_lists calvera_doc_model calvera_base PRIVATE ICU::uc)
