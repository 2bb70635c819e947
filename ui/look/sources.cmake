list(APPEND VELMO_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ColorPalette.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JuceCompat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PixelAlignedCachedImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Typography.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UIScale.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoLookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CaptionTables.cpp
)
