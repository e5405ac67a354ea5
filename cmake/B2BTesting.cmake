# b2b_add_test(<name> SOURCES <files...> LIBS <targets...> [PLUGINS <plugins...>])
# Builds one Qt Test executable and registers it with CTest. Every test runs
# on the offscreen platform so that widget tests need no display. PLUGINS
# are built with the test, which loads them from beside itself as the
# program does (b2b_add_plugin).
function(b2b_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PLUGINS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    if(ARG_PLUGINS)
        add_dependencies(${name} ${ARG_PLUGINS})
    endif()
    b2b_stage_folder(tests)
    target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/include/tests)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
        TIMEOUT 600)
endfunction()

# b2b_add_tls_run(<name>): runs the test program <name> a second time, as
# <name>_tls, with B2B_TEST_TLS=1: its ERP simulator then encrypts with a
# certificate of the tests' own authority and the client verifies it, as it
# would the ERP's (tests/tools/erp-sim/simulatortls.h).
function(b2b_add_tls_run name)
    add_test(NAME ${name}_tls COMMAND ${name})
    set_tests_properties(${name}_tls PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;B2B_TEST_TLS=1"
        TIMEOUT 600)
endfunction()
