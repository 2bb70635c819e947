list(APPEND VELMO_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ParameterLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterListener.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoAudioProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoDSP.cpp
)
