list(APPEND VELMO_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ParameterLayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterListenerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoAudioProcessorTest.cpp
)
