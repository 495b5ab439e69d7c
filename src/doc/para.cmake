# Paragraphs and runs with their editing operations, cluster boundaries and number formats.
find_package(ICU REQUIRED COMPONENTS uc)

calvera_module(doc_para
    ${CMAKE_CURRENT_LIST_DIR}/change_stamp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_error.cpp
    ${CMAKE_CURRENT_LIST_DIR}/number_format.cpp
    ${CMAKE_CURRENT_LIST_DIR}/paragraph.cpp
    ${CMAKE_CURRENT_LIST_DIR}/paragraph_edit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/segmentation.cpp
)
target_link_libraries(calvera_doc_para PUBLIC calvera_doc_core calvera_doc_props calvera_base PRIVATE ICU::uc fmt::fmt)
