list(APPEND VELMO_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AnalyzerSettingsStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioVisualizerBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AuditFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DisplayRange.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FFTProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LufsMeterPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SmoothingStrategy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StereoMeteringPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OscilloscopeView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpectralColorizer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReassignedSpectrogram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaterfallView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferenceLines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpectrumAnalyzer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpectrumGrid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpectrumTooltip.cpp
)
