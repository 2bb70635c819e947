# Velmo's own sources, as each folder lists them (VELMO_SOURCES; core/ also names the
# real-time parts in VELMO_SANITIZER_SOURCES), with the settings they compile with in
# whichever build includes this file.
set(VELMO_SOURCES)
set(VELMO_SANITIZER_SOURCES)
foreach(part core ui/look ui/views ui/editor ui/preferences resources)
    include(${CMAKE_SOURCE_DIR}/${part}/sources.cmake)
endforeach()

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
