list(APPEND VELMO_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AnalyzerSettingsStoreTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioVisualizerBaseTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FFTProcessorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LufsMeterPanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SmoothingStrategyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StereoMeteringPanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OscilloscopeDataPathTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OscilloscopeViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpectralColorizerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReassignedSpectrogramTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaterfallViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpectrumAnalyzerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpectrumDataPathTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpectrumGridTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpectrumMouseTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpectrumPaintingTest.cpp
)
