list(APPEND VELMO_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DesktopFileDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DisplayStateCodec.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DropOverlay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HeaderBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HintBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FooterBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HintManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeyboardEngagement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetSaveDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UIController.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferencePanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferenceWaveform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Snapshot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoAudioProcessorEditor.cpp
)
