list(APPEND VELMO_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ColorPaletteTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PixelAlignedCachedImageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TypographyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelmoLookAndFeelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CaptionTablesTest.cpp
)
