# The editing session, undo, the executor, the command table and the first command modules.
target_sources(calvera_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/command_table.cpp
    ${CMAKE_CURRENT_LIST_DIR}/executor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/selection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/session.cpp
    ${CMAKE_CURRENT_LIST_DIR}/undo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cmd/edit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cmd/format_char.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cmd/routines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cmd/text_input.cpp
)
target_link_libraries(calvera_engine PUBLIC calvera_doc_model calvera_doc_styles)
