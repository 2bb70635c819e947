# Builds under a sanitizer (-DVELMO_SANITIZER=address or thread) and their tests.
#
# thread:  the engine's real-time parts (VELMO_SANITIZER_SOURCES, JUCE's non-GUI modules only)
#          and their tests (VELMO_SANITIZER_TEST_SOURCES).
# address: the whole plug-in library (every folder's VELMO_SOURCES, the GUI modules and the
#          embedded fonts), checked by AddressSanitizer and UBSan. The real-time tests run
#          against it, and so do the hostile-input tests (VELMO_HOSTILE_TEST_SOURCES): the
#          doors through which files, host chunks and presets come in. Those run without a
#          display: editor parts are built and fed without a window.
include(${CMAKE_SOURCE_DIR}/cmake/Sources.cmake)

set(VELMO_SANITIZER_TEST_SOURCES)
set(VELMO_HOSTILE_TEST_SOURCES)
set(VELMO_TEST_SOURCES)
foreach(part support core ui/look ui/views ui/editor ui/preferences)
    include(${CMAKE_SOURCE_DIR}/tests/${part}/tests.cmake)
endforeach()

find_package(GTest REQUIRED)
include(GoogleTest)

set(_velmo_san_flags -fsanitize=${VELMO_SANITIZER} -fno-omit-frame-pointer -g)
if(VELMO_SANITIZER STREQUAL "address")
    list(APPEND _velmo_san_flags -fsanitize=undefined -fno-sanitize-recover=undefined)
endif()

if(VELMO_SANITIZER STREQUAL "address")
    add_subdirectory(${CMAKE_SOURCE_DIR}/resources ${CMAKE_BINARY_DIR}/resources)
    add_library(VelmoSanitizedCore STATIC ${VELMO_SOURCES})
    # Debian's JUCE reads images through the system's libpng and libjpeg, linked as its own
    # targets link them.
    target_link_libraries(VelmoSanitizedCore
        PRIVATE juce::juce_audio_utils juce::juce_dsp
        PUBLIC VelmoBinaryData juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
else()
    add_library(VelmoSanitizedCore STATIC ${VELMO_SANITIZER_SOURCES})
    target_link_libraries(VelmoSanitizedCore PRIVATE juce::juce_dsp juce::juce_events)
endif()
target_include_directories(VelmoSanitizedCore PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(VelmoSanitizedCore PUBLIC
    JUCE_STANDALONE_APPLICATION=0
    JUCE_USE_CURL=0
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)
target_link_libraries(VelmoSanitizedCore PUBLIC VelmoJuceConfig)
target_compile_options(VelmoSanitizedCore PUBLIC ${_velmo_san_flags})
# JUCE's FLAC reader shifts negative samples left (defined behaviour from C++20 on and in GCC);
# that check is left out for JUCE's audio-format module only.
set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp
    PROPERTIES COMPILE_OPTIONS -fno-sanitize=shift-base)
target_link_options(VelmoSanitizedCore PUBLIC ${_velmo_san_flags})

# The sanitizers' own settings are in the test main. A hung test fails rather than stalls
# the run: the mutation tests take seconds each.
set(_velmo_san_test_properties
    ENVIRONMENT "VELMO_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
    TIMEOUT 600)

function(velmo_add_sanitizer_tests target)
    add_executable(${target} ${CMAKE_SOURCE_DIR}/tests/support/SanitizerTestMain.cpp ${ARGN})
    # JUCE's modules are linked privately: the tests borrow their include folders and switches.
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:VelmoSanitizedCore,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:VelmoSanitizedCore,COMPILE_DEFINITIONS>
        VELMO_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    target_link_libraries(${target} PRIVATE VelmoSanitizedCore GTest::gtest)
    # The reference loader finds the decoder helper beside the program that holds its code.
    velmo_place_decoder_beside(${target})
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES ${_velmo_san_test_properties})
endfunction()

velmo_add_sanitizer_tests(VelmoSanitizerTests ${VELMO_SANITIZER_TEST_SOURCES})
if(VELMO_SANITIZER STREQUAL "address")
    velmo_add_sanitizer_tests(VelmoHostileTests ${VELMO_HOSTILE_TEST_SOURCES})
endif()
