list(APPEND VELMO_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AudioVisualizerBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FFTProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LufsMeterPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SmoothingStrategy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StereoMeteringPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OscilloscopeView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SmoothingStrategy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpectralColorizer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReassignedSpectrogram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SmoothingStrategy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaterfallView.cpp
)
