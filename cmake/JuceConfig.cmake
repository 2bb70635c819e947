# The JUCE switches and Debian link fixes that every build of Velmo's code shares: the
# plug-in (and through it the tests and benchmarks) and the sanitizer builds.
add_library(VelmoJuceConfig INTERFACE)
target_compile_definitions(VelmoJuceConfig INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DSP_USE_STATIC_FFTW=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
target_link_libraries(VelmoJuceConfig INTERFACE
    PkgConfig::CODECS
    PkgConfig::FFTW3F
    juce::juce_recommended_config_flags)
