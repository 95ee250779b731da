# The private HTTPS update server shared by the update tests of every
# folder, started by CTest before the first test that needs it and stopped
# (by process id) after the last one.
#
#   include(${PROJECT_SOURCE_DIR}/tests/update/https.cmake)
#   orvel_needs_https(my_test)
#
# The test finds the server's address, the test CA and the folder it serves
# in the file named by $ORVEL_HTTPS_ENV (see https_server.py).
include_guard(GLOBAL)

set(ORVEL_HTTPS_DIR ${CMAKE_BINARY_DIR}/https-test CACHE INTERNAL "Folder of the test HTTPS server")

add_test(NAME https_start COMMAND /usr/bin/python3
    ${CMAKE_CURRENT_LIST_DIR}/https_server.py start ${ORVEL_HTTPS_DIR})
add_test(NAME https_stop COMMAND /usr/bin/python3
    ${CMAKE_CURRENT_LIST_DIR}/https_server.py stop ${ORVEL_HTTPS_DIR})
set_tests_properties(https_start PROPERTIES FIXTURES_SETUP https LABELS https)
set_tests_properties(https_stop PROPERTIES FIXTURES_CLEANUP https LABELS https)

function(orvel_needs_https name)
    set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED https)
    set_property(TEST ${name} APPEND PROPERTY LABELS https)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "ORVEL_HTTPS_ENV=${ORVEL_HTTPS_DIR}/https.env")
endfunction()
