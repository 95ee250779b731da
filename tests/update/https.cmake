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
include(${CMAKE_CURRENT_LIST_DIR}/../support/server_fixture.cmake)

orvel_server_fixture(https ${CMAKE_CURRENT_LIST_DIR}/https_server.py ${CMAKE_BINARY_DIR}/https-test)

function(orvel_needs_https name)
    orvel_server_fixture_needed(${name} https ORVEL_HTTPS_ENV)
endfunction()
