list(APPEND VELMO_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ColorPalette.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ColourSwatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DropdownPill.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Icons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JuceCompat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Logo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelBackdrop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelDivider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PillButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PixelAlignedCachedImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ToggleButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Typography.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UIScale.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VerticalDivider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoLookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CaptionTables.cpp
)
