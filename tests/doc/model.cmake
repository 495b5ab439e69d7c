calvera_test(doc_model
    ${CMAKE_CURRENT_LIST_DIR}/model_construct_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_document_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_edit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_random_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_story_test.cpp
    LIBS calvera_doc_model
)
