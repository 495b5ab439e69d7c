calvera_test(formats_io
    ${CMAKE_CURRENT_LIST_DIR}/dispatch_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/plain_text_test.cpp
    LIBS calvera_formats_io
)
