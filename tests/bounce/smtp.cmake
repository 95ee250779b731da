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

set(ORVEL_SMTP_DIR ${CMAKE_BINARY_DIR}/smtp-test CACHE INTERNAL "Folder of the test SMTP servers")

add_test(NAME smtp_start COMMAND /usr/bin/python3
    ${CMAKE_CURRENT_LIST_DIR}/smtp_server.py start ${ORVEL_SMTP_DIR})
add_test(NAME smtp_stop COMMAND /usr/bin/python3
    ${CMAKE_CURRENT_LIST_DIR}/smtp_server.py stop ${ORVEL_SMTP_DIR})
set_tests_properties(smtp_start PROPERTIES FIXTURES_SETUP smtp LABELS smtp)
set_tests_properties(smtp_stop PROPERTIES FIXTURES_CLEANUP smtp LABELS smtp)

function(orvel_needs_smtp name)
    set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED smtp)
    set_property(TEST ${name} APPEND PROPERTY LABELS smtp)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "ORVEL_SMTP_ENV=${ORVEL_SMTP_DIR}/smtp.env")
endfunction()
