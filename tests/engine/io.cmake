calvera_test(engine_io
    ${CMAKE_CURRENT_LIST_DIR}/open_save_test.cpp
    LIBS calvera_engine
)
