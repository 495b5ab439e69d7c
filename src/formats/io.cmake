# The import and export dispatch of the text formats and the plain-text reader and writer: they
# build documents, so they sit above the document model, apart from the byte decoding below it.
calvera_module(formats_io
    ${CMAKE_CURRENT_LIST_DIR}/dispatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/plain_text.cpp
)
target_link_libraries(calvera_formats_io
    PUBLIC calvera_formats calvera_doc_model calvera_base
    PRIVATE ICU::uc)
