# A small build of the engine's real-time parts and their tests under a sanitizer
# (-DVELMO_SANITIZER=address or thread). Only JUCE's non-GUI modules are compiled.
set(VELMO_SANITIZER_SOURCES)
include(${CMAKE_SOURCE_DIR}/core/sources.cmake)
set(VELMO_SANITIZER_TEST_SOURCES)
include(${CMAKE_SOURCE_DIR}/tests/core/tests.cmake)

find_package(GTest REQUIRED)
include(GoogleTest)

set(_velmo_san_flags -fsanitize=${VELMO_SANITIZER} -fno-omit-frame-pointer -g)
if(VELMO_SANITIZER STREQUAL "address")
    list(APPEND _velmo_san_flags -fsanitize=undefined -fno-sanitize-recover=undefined)
endif()

add_library(VelmoSanitizedCore STATIC ${VELMO_SANITIZER_SOURCES})
target_include_directories(VelmoSanitizedCore PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(VelmoSanitizedCore PUBLIC
    JUCE_STANDALONE_APPLICATION=0
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DSP_USE_STATIC_FFTW=1
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)
target_link_libraries(VelmoSanitizedCore
    PRIVATE juce::juce_dsp juce::juce_events
    PUBLIC PkgConfig::CODECS PkgConfig::FFTW3F juce::juce_recommended_config_flags)
target_compile_options(VelmoSanitizedCore PUBLIC ${_velmo_san_flags})
# JUCE's FLAC reader shifts negative samples left (defined behaviour from C++20 on and in GCC);
# that check is left out for JUCE's audio-format module only.
set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp
    PROPERTIES COMPILE_OPTIONS -fno-sanitize=shift-base)
target_link_options(VelmoSanitizedCore PUBLIC ${_velmo_san_flags})

add_executable(VelmoSanitizerTests
    ${CMAKE_SOURCE_DIR}/tests/support/SanitizerTestMain.cpp
    ${VELMO_SANITIZER_TEST_SOURCES})
target_include_directories(VelmoSanitizerTests PRIVATE
    ${CMAKE_SOURCE_DIR}
    $<TARGET_PROPERTY:VelmoSanitizedCore,INCLUDE_DIRECTORIES>)
target_compile_definitions(VelmoSanitizerTests PRIVATE
    $<TARGET_PROPERTY:VelmoSanitizedCore,COMPILE_DEFINITIONS>
    VELMO_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
target_link_libraries(VelmoSanitizerTests PRIVATE VelmoSanitizedCore GTest::gtest)
# The reference loader finds the decoder helper beside the program that holds its code.
velmo_place_decoder_beside(VelmoSanitizerTests)
gtest_discover_tests(VelmoSanitizerTests
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;TSAN_OPTIONS=halt_on_error=1")
