# Opening and saving by format: the dispatch by extension and the open and encode paths.
target_sources(calvera_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/io/dispatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/io/open_save.cpp
)
target_link_libraries(calvera_engine PUBLIC calvera_formats_io calvera_docx_read calvera_docx_write)
