calvera_test(engine_session
    ${CMAKE_CURRENT_LIST_DIR}/command_table_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edit_commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/executor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/format_char_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scenario_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/selection_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/session_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_input_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/undo_test.cpp
    LIBS calvera_engine
)
