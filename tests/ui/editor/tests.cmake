list(APPEND VELMO_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/HeaderBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HintBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HintManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoAudioProcessorEditorTest.cpp
)
