list(APPEND VELMO_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CurveOrderPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeysTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LookTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MetersTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreferencePanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreferenceTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RefLinesTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpectrumTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SystemTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TracesTab.cpp
)
