# A private test server (a Python script of tests/*/ built on
# server_fixture.py) as a CTest fixture: started before the first test that
# needs it, stopped by process id after the last one.
#
#   orvel_server_fixture(NAME SCRIPT FOLDER)       tests NAME_start and NAME_stop
#   orvel_server_fixture_needed(TEST NAME ENV_VAR) TEST needs it and finds the
#                                                  server's FOLDER/NAME.env in ENV_VAR
include_guard(GLOBAL)

function(orvel_server_fixture name script folder)
    add_test(NAME ${name}_start COMMAND /usr/bin/python3 ${script} start ${folder})
    add_test(NAME ${name}_stop COMMAND /usr/bin/python3 ${script} stop ${folder})
    set_tests_properties(${name}_start PROPERTIES FIXTURES_SETUP ${name} LABELS ${name})
    set_tests_properties(${name}_stop PROPERTIES FIXTURES_CLEANUP ${name} LABELS ${name})
    set_property(GLOBAL PROPERTY ORVEL_SERVER_FOLDER_${name} ${folder})
endfunction()

function(orvel_server_fixture_needed test name env_var)
    get_property(folder GLOBAL PROPERTY ORVEL_SERVER_FOLDER_${name})
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED ${name})
    set_property(TEST ${test} APPEND PROPERTY LABELS ${name})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "${env_var}=${folder}/${name}.env")
endfunction()
