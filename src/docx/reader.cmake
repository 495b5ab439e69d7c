# The reader of word-processing packages: the package's parts into the document model.
calvera_module(docx_read
    ${CMAKE_CURRENT_LIST_DIR}/read_blocks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/read_docx.cpp
    ${CMAKE_CURRENT_LIST_DIR}/read_fields.cpp
    ${CMAKE_CURRENT_LIST_DIR}/read_parts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/read_props.cpp
    ${CMAKE_CURRENT_LIST_DIR}/read_revisions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/read_section.cpp
    ${CMAKE_CURRENT_LIST_DIR}/read_table.cpp
    ${CMAKE_CURRENT_LIST_DIR}/read_values.cpp
)
target_link_libraries(calvera_docx_read
    PUBLIC calvera_docx calvera_doc_model calvera_doc_styles calvera_doc_lists calvera_base)
