# List services, table construction and grid edits, paragraph walks and style references, and
# block fragments.
calvera_module(doc_lists
    ${CMAKE_CURRENT_LIST_DIR}/fragment_blocks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/list_label.cpp
    ${CMAKE_CURRENT_LIST_DIR}/range.cpp
    ${CMAKE_CURRENT_LIST_DIR}/table_edit.cpp
)
target_link_libraries(calvera_doc_lists PUBLIC calvera_doc_model calvera_base)
