# Tests of the shared fixtures that the hostile-input tests rely on.
list(APPEND VELMO_HOSTILE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MutatorTest.cpp
)
