# The private Dovecot shared by the integration tests of every folder: one
# server per build tree, started by CTest before the first test that needs it
# and stopped (by process id) after the last one.
#
#   include(${PROJECT_SOURCE_DIR}/tests/pop3/dovecot.cmake)
#   orvel_add_test(my_test SOURCES ... LIBS orvel_dovecot_support ...)
#   orvel_needs_dovecot(my_test)
#
# The test then finds the server through $ORVEL_DOVECOT_ENV (see
# tests/pop3/dovecot_server.hpp) and makes its own users and mailboxes.
include_guard(GLOBAL)

# Cached, so the function sees it from every folder, whichever included this first.
set(ORVEL_DOVECOT_DIR ${CMAKE_BINARY_DIR}/dovecot-test CACHE INTERNAL "Folder of the test Dovecot")

add_library(orvel_dovecot_support STATIC ${CMAKE_CURRENT_LIST_DIR}/dovecot_server.cpp)
target_include_directories(orvel_dovecot_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(orvel_dovecot_support PUBLIC orvel_test_support)
target_compile_definitions(orvel_dovecot_support PRIVATE
    ORVEL_DOVECOT_SCRIPT="${PROJECT_SOURCE_DIR}/scripts/dovecot.sh")

add_test(NAME dovecot_start COMMAND ${PROJECT_SOURCE_DIR}/scripts/dovecot.sh start ${ORVEL_DOVECOT_DIR})
add_test(NAME dovecot_stop COMMAND ${PROJECT_SOURCE_DIR}/scripts/dovecot.sh stop ${ORVEL_DOVECOT_DIR})
set_tests_properties(dovecot_start PROPERTIES FIXTURES_SETUP dovecot LABELS dovecot)
set_tests_properties(dovecot_stop PROPERTIES FIXTURES_CLEANUP dovecot LABELS dovecot)

function(orvel_needs_dovecot name)
    set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED dovecot)
    set_property(TEST ${name} APPEND PROPERTY LABELS dovecot)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
        "ORVEL_DOVECOT_ENV=${ORVEL_DOVECOT_DIR}/dovecot.env")
endfunction()
