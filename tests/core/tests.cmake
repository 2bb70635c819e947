# Tests of the real-time parts; they also run under the sanitizers.
list(APPEND VELMO_SANITIZER_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/LufsMeterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BandpassFilterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChannelModeStrategyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioRingBufferTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SinkRegistryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestSignalGeneratorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferenceFileHostileInputTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferenceFileLoaderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferencePlayerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoDSPTest.cpp
)

# Hostile inputs fed to the doors that read what comes from outside; they also run in the
# address-sanitizer build of the whole library.
list(APPEND VELMO_HOSTILE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AnalyzerSettingsHostileTest.cpp
)

list(APPEND VELMO_TEST_SOURCES
    ${VELMO_SANITIZER_TEST_SOURCES}
    ${VELMO_HOSTILE_TEST_SOURCES}
    ${CMAKE_CURRENT_LIST_DIR}/AnalyticsManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnalyzerSettingsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioCallbackAllocationTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioCallbackTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferenceCallbackTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterLayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterListenerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginStateFuzzTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginStateTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SnapshotExporterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateCheckerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoAudioProcessorLoudnessTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestSignalCallbackTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoAudioProcessorTest.cpp
)

# Tests of the doors through which state chunks, presets and files come in; they also run in
# the address-sanitizer build.
list(APPEND VELMO_HOSTILE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GuardedXmlTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginStateHostileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetManagerHostileTest.cpp
)
