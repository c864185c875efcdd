# WORTFANG_SANITIZER builds every target of ours with a sanitizer:
#   address  AddressSanitizer with LeakSanitizer and UndefinedBehaviorSanitizer
#   thread   ThreadSanitizer
# Libraries of other parties (Qt, GLib, whisper.cpp from the cache) stay as they are. The tests of
# such a build run with the options below and the suppressions in tests/sanitizer/, so a plain
# `ctest` of the build folder fails on any finding.
set(WORTFANG_SANITIZER "" CACHE STRING "Build with a sanitizer: address (with leak and undefined), thread, or empty")
set_property(CACHE WORTFANG_SANITIZER PROPERTY STRINGS "" address thread)

set(WORTFANG_SANITIZER_UMGEBUNG "")
set(_san_ordner ${PROJECT_SOURCE_DIR}/tests/sanitizer)
if(WORTFANG_SANITIZER STREQUAL "address")
    set(_san_optionen -fsanitize=address,undefined)
    # A finding ends the process with a stack, instead of a line in the output that passes.
    set(WORTFANG_SANITIZER_UMGEBUNG
        "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1:abort_on_error=0"
        "LSAN_OPTIONS=suppressions=${_san_ordner}/lsan.supp:print_suppressions=0"
        "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${_san_ordner}/ubsan.supp")
elseif(WORTFANG_SANITIZER STREQUAL "thread")
    set(_san_optionen -fsanitize=thread)
    # Qt and GLib are not built with TSan: their locks wait on a futex it cannot see, and the memory
    # they hand between their own threads (QNetworkAccessManager's, GDBus's) looks unguarded. Their
    # calls into the C library are therefore not checked; our code and Qt's inline code still are.
    set(WORTFANG_SANITIZER_UMGEBUNG
        "TSAN_OPTIONS=second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=${_san_ordner}/tsan.supp")
elseif(NOT WORTFANG_SANITIZER STREQUAL "")
    message(FATAL_ERROR "WORTFANG_SANITIZER must be address, thread or empty, not '${WORTFANG_SANITIZER}'")
endif()

if(_san_optionen)
    add_compile_options(${_san_optionen} -fno-omit-frame-pointer)
    add_link_options(${_san_optionen})
endif()
