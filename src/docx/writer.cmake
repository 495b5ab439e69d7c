pkg_check_modules(CALVERA_WRITE_LIBZIP REQUIRED IMPORTED_TARGET libzip)

calvera_module(docx_write
    ${CMAKE_CURRENT_LIST_DIR}/write_blocks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/write_docprops.cpp
    ${CMAKE_CURRENT_LIST_DIR}/write_package.cpp
    ${CMAKE_CURRENT_LIST_DIR}/write_props.cpp
    ${CMAKE_CURRENT_LIST_DIR}/write_rels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/write_settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/write_styles.cpp
)
target_link_libraries(calvera_docx_write
    PUBLIC calvera_docx calvera_doc_model calvera_doc_styles calvera_base
    PRIVATE PkgConfig::CALVERA_WRITE_LIBZIP)
