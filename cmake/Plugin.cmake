juce_add_plugin(Velmo
    PRODUCT_NAME "Velmo"
    COMPANY_NAME "QuarrowAudio"
    PLUGIN_MANUFACTURER_CODE QwAr
    PLUGIN_CODE vLmo
    VERSION 1.3.3
    FORMATS VST3
    VST3_CATEGORIES Fx
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    NEEDS_CURL TRUE
    NEEDS_WEB_BROWSER FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

# Each folder lists its own sources.
set(VELMO_SOURCES)
foreach(part core ui/look ui/views ui/editor ui/preferences resources)
    include(${CMAKE_SOURCE_DIR}/${part}/sources.cmake)
endforeach()
target_sources(Velmo PRIVATE ${VELMO_SOURCES})
target_include_directories(Velmo PUBLIC ${CMAKE_SOURCE_DIR})

# Warnings for our own code only: JUCE's headers are not warning-clean under GCC 12.
set_source_files_properties(${VELMO_SOURCES} PROPERTIES
    COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow;-Wnon-virtual-dtor;-Woverloaded-virtual;-Wno-missing-field-initializers")

# Deployment settings of the online services. Empty switches the service off; no real
# address or key lives in the repository.
set(VELMO_UPDATE_SERVER_URL "" CACHE STRING "Base address of the server holding /plugins/velmo/version.json")
set(VELMO_ANALYTICS_URL "" CACHE STRING "Base address of the usage-event endpoint (/mp/collect is appended)")
set(VELMO_ANALYTICS_MEASUREMENT_ID "" CACHE STRING "Measurement id for usage events")
set(VELMO_ANALYTICS_API_SECRET "" CACHE STRING "API secret for usage events")
# Only the file that reads them sees them, so changing one rebuilds one file.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/core/ServiceEndpoints.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    "VELMO_UPDATE_SERVER_URL=\"${VELMO_UPDATE_SERVER_URL}\""
    "VELMO_ANALYTICS_URL=\"${VELMO_ANALYTICS_URL}\""
    "VELMO_ANALYTICS_MEASUREMENT_ID=\"${VELMO_ANALYTICS_MEASUREMENT_ID}\""
    "VELMO_ANALYTICS_API_SECRET=\"${VELMO_ANALYTICS_API_SECRET}\"")

# Addresses of the web pages the interface links to; an empty one hides or disables its link.
set(VELMO_WEBSITE_URL "" CACHE STRING "The maker's web site, linked from the about panel")
set(VELMO_MANUAL_URL "" CACHE STRING "The user manual's web page")
set(VELMO_DOWNLOAD_URL "" CACHE STRING "The web page where a new version can be downloaded")
set_property(SOURCE ${CMAKE_SOURCE_DIR}/ui/look/WebPages.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    "VELMO_WEBSITE_URL=\"${VELMO_WEBSITE_URL}\""
    "VELMO_MANUAL_URL=\"${VELMO_MANUAL_URL}\""
    "VELMO_DOWNLOAD_URL=\"${VELMO_DOWNLOAD_URL}\"")

target_compile_definitions(Velmo
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DSP_USE_STATIC_FFTW=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

target_link_libraries(Velmo
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        PkgConfig::CODECS
        PkgConfig::FFTW3F
        juce::juce_recommended_config_flags)

if(TARGET VelmoBinaryData)
    target_link_libraries(Velmo PUBLIC VelmoBinaryData)
endif()

# The embedded fonts' copyright and licence notice travels inside the bundle. Checked on
# every build, so a bundle that was built before still gets it.
set(VELMO_BUNDLED_FONT_NOTICE "Contents/Resources/JetBrainsMono-copyright.txt")
set(VELMO_BUNDLED_FONT_LICENCE "Contents/Resources/JetBrainsMono-LICENSE-Apache-2.0.txt")
set(_velmo_bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:Velmo_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
add_custom_target(VelmoFontNotice ALL
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_velmo_bundle}/Contents/Resources"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${VELMO_FONT_COPYRIGHT_FILE}"
            "${_velmo_bundle}/${VELMO_BUNDLED_FONT_NOTICE}"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${VELMO_FONT_LICENCE_FILE}"
            "${_velmo_bundle}/${VELMO_BUNDLED_FONT_LICENCE}"
    VERBATIM)
add_dependencies(VelmoFontNotice Velmo_VST3)

# FLAC and Ogg Vorbis reference files are decoded by a helper program beside the shared object.
add_custom_target(VelmoDecoderInBundle ALL
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "$<TARGET_FILE:velmo-decoder>"
            "${_velmo_bundle}/Contents/x86_64-linux/$<TARGET_FILE_NAME:velmo-decoder>"
    VERBATIM)
add_dependencies(VelmoDecoderInBundle Velmo_VST3 velmo-decoder)
