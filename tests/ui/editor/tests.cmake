list(APPEND VELMO_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FooterBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HintManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UIControllerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoAudioProcessorEditorTest.cpp
)
