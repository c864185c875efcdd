# wortfang_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [LOCKS ...] [TIMEOUT s])
# One executable per unit. Label "einheit": needs nothing but the build. Label "umgebung": needs
# the test environment of scripts/testumgebung.sh (X server, session bus, keyring, sound server).
# LOCKS names shared resources (e.g. "schluesselbund", "pulse") that tests must not use at once.
# STARTER is a command line the test executable is run under (e.g. a private session bus).
function(wortfang_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;LOCKS;STARTER" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE wortfang_testhilfen ${T_LIBS} Qt6::Test wortfang_optionen)
    add_test(NAME ${name} COMMAND ${T_STARTER} $<TARGET_FILE:${name}>)
    if(NOT T_LABELS)
        set(T_LABELS einheit)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS "${T_LABELS}"
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;WORTFANG_TESTDATEN=${CMAKE_CURRENT_SOURCE_DIR}")
    if(T_LOCKS)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
    endif()
endfunction()
