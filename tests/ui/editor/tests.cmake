list(APPEND VELMO_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DisplayStateCodecTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorDisplayStateTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorPresetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HeaderBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HintBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FooterBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorAudioThreadTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HintManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetSaveDialogTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UIControllerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferencePanelControlsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferencePanelFilesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferencePanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferenceWaveformTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SnapshotTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoAudioProcessorEditorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorWindowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorRenderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorPictureTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorRepaintTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorOverlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorFileDropTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorKeyboardTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorLayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorSnapshotTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DropOverlayTest.cpp
)

list(APPEND VELMO_HOSTILE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DisplayStateCodecHostileTest.cpp
)
