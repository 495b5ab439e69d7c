# The document record, story addressing and walks, the position edit primitives, and document
# construction, repair and queries.
find_package(ICU REQUIRED COMPONENTS uc)

calvera_module(doc_model
    ${CMAKE_CURRENT_LIST_DIR}/construct.cpp
    ${CMAKE_CURRENT_LIST_DIR}/document.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/numbering.cpp
    ${CMAKE_CURRENT_LIST_DIR}/story.cpp
)
target_link_libraries(calvera_doc_model
    PUBLIC calvera_doc_para calvera_doc_core calvera_doc_props calvera_doc_styles calvera_base
    PRIVATE ICU::uc)
