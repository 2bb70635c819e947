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

include(${CMAKE_SOURCE_DIR}/cmake/Sources.cmake)
target_sources(Velmo PRIVATE ${VELMO_SOURCES})
target_include_directories(Velmo PUBLIC ${CMAKE_SOURCE_DIR})

# The shared JUCE switches, and what only the plug-in build has: HTTPS for the online services.
target_compile_definitions(Velmo PUBLIC JUCE_USE_CURL=1)
target_link_libraries(Velmo
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        VelmoJuceConfig)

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

# What ~/.vst3 receives: the bundle with its helper and notices, and nothing only the tests need
# (scripts/build.sh builds this target alone).
add_custom_target(VelmoBundle)
add_dependencies(VelmoBundle Velmo_VST3 VelmoFontNotice VelmoDecoderInBundle)
