# The private SMTP servers (aiosmtpd) shared by the bounce tests of every
# folder, started by CTest before the first test that needs them and stopped
# (by process id) after the last one.
#
#   include(${PROJECT_SOURCE_DIR}/tests/bounce/smtp.cmake)
#   orvel_needs_smtp(my_test)
#
# The test finds the servers' addresses, the test CA and the inbox folder in
# the file named by $ORVEL_SMTP_ENV (see smtp_server.py).
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/../support/server_fixture.cmake)

orvel_server_fixture(smtp ${CMAKE_CURRENT_LIST_DIR}/smtp_server.py ${CMAKE_BINARY_DIR}/smtp-test)

function(orvel_needs_smtp name)
    orvel_server_fixture_needed(${name} smtp ORVEL_SMTP_ENV)
endfunction()
