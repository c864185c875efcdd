# wortfang_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [LOCKS ...] [TIMEOUT s])
# One executable per unit. Label "einheit": needs nothing but the build. Label "umgebung": needs
# the test environment of scripts/testumgebung.sh (X server, session bus, keyring, sound server).
# LOCKS names shared resources (e.g. "schluesselbund", "pulse") that tests must not use at once.
# STARTER is a command line the test executable is run under (e.g. a private session bus).
# Test executables have one source each, so a precompiled header of their own would not pay:
# they share one per layer (wortfang_testpch_<layer>), chosen by the libraries they link.
function(wortfang_test_pch ebene)
    set(_ziel wortfang_testpch_${ebene})
    add_library(${_ziel} OBJECT ${PROJECT_SOURCE_DIR}/tests/hilfen/LeereEinheit.cpp)
    target_link_libraries(${_ziel} PRIVATE wortfang_testhilfen ${ARGN} wortfang_optionen)
    set(_liste WORTFANG_PCH_${ebene})
    string(TOUPPER ${_liste} _liste)
    target_precompile_headers(${_ziel} PRIVATE ${${_liste}} <QTest> <QSignalSpy> <QTemporaryDir>)
endfunction()

function(wortfang_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;LOCKS;STARTER" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE wortfang_testhilfen ${T_LIBS} wortfang_optionen)
    # <QTest> differs with Qt Gui and Widgets linked or not: the kit, the text rules and the single
    # instance link neither, the other logic links Gui, the widgets link both.
    set(_ebene kern)
    if(T_LIBS MATCHES "_ansicht|werkbank|bildhilfen")
        set(_ebene oberflaeche)
    elseif(NOT T_LIBS MATCHES "wortfang_(erscheinung|audio|politur|verlauf|diktat|modi|overlay|aktualisierung|kurzbefehle|einstellungen|app)|hilfen")
        set(_ebene grund)
    endif()
    target_precompile_headers(${name} REUSE_FROM wortfang_testpch_${_ebene})
    add_test(NAME ${name} COMMAND ${T_STARTER} $<TARGET_FILE:${name}>)
    if(NOT T_LABELS)
        set(T_LABELS einheit)
    endif()
    # The folder is a label too, and each folder's tests build as one target (wortfang_tests_<folder>):
    # a run of a few folders, such as the sanitizer step of CI, builds and selects only those.
    get_filename_component(_ordner ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    list(APPEND T_LABELS ${_ordner})
    set_property(GLOBAL APPEND PROPERTY WORTFANG_TESTS_${_ordner} ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS "${T_LABELS}"
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;WORTFANG_TESTDATEN=${CMAKE_CURRENT_SOURCE_DIR}")
    if(WORTFANG_SANITIZER_UMGEBUNG)
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${WORTFANG_SANITIZER_UMGEBUNG})
    endif()
    if(T_LOCKS)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
    endif()
endfunction()
