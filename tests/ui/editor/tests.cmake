list(APPEND VELMO_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/HeaderBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HintBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FooterBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HintManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UIControllerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferencePanelControlsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferencePanelFilesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferencePanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferenceWaveformTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SnapshotTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoAudioProcessorEditorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorWindowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorRenderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorOverlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorLayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DropOverlayTest.cpp
)
