list(APPEND VELMO_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AnalyzerSettingsSaveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeysTabTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LookTabTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MetersTabTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreferencePanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreferenceTabTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RefLinesTabTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpectrumTabTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SystemTabTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TracesTabTest.cpp
)
