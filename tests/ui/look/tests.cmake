list(APPEND VELMO_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ColorPaletteTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ColourSwatchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DividersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DropdownPillTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IconsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LogoTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PillButtonTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PixelAlignedCachedImageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ToggleButtonTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TypographyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoLookAndFeelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CaptionTablesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WidgetGalleryTest.cpp
)
