# Sources free of GUI code that the audio thread runs; they are also built alone under
# the sanitizers.
list(APPEND VELMO_SANITIZER_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/LufsMeter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BandpassFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LRStereoStrategy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MidSideStrategy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MonoSumStrategy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TonalTransientStrategy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioRingBuffer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SinkRegistry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestSignalGenerator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DecoderProcess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PcmFileLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferenceFileLoader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReferencePlayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegularFileInputStream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoDSP.cpp
)

list(APPEND VELMO_SOURCES
    ${VELMO_SANITIZER_SOURCES}
    ${CMAKE_CURRENT_LIST_DIR}/AnalyticsEvent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnalyticsManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AnalyzerSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CurveDrawOrder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GuardedXml.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterListener.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceEndpoints.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SnapshotExporter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StoredValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextDecoding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateChecker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoAudioProcessor.cpp
)
