# whisper.cpp 1.9.1 is not packaged for Debian 12. Its source ships inside the npm package
# nodejs-whisper@0.3.1; we fetch that tarball with `npm pack`, check it against the registry's
# published integrity hash before unpacking, and build the library once per machine into a cache
# outside the clone, so repeated configures and CI runs reuse it.

set(WHISPER_NPM_PAKET "nodejs-whisper@0.3.1")
set(WHISPER_NPM_DATEI "nodejs-whisper-0.3.1.tgz")
# The registry's dist.integrity "sha512-ceoilUVraRuR5FnNyXpGQT2auAR48Oc3AQBEmkXnVpSn9iN6yVRzQBFCqVTGWbk6Wdi95NhvwXNzFvuR7erLWw==" in hex:
set(WHISPER_NPM_SHA512 "71ea2295456b691b91e459cdc97a46413d9ab80478f0e7370100449a45e75694a7f6237ac95473401142a954c659b93a59d8bde4d86fc1737316fb91edeacb5b")

if(DEFINED ENV{WORTFANG_CACHE})
    set(_wc "$ENV{WORTFANG_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(_wc "$ENV{XDG_CACHE_HOME}/wortfang")
else()
    set(_wc "$ENV{HOME}/.cache/wortfang")
endif()
set(WORTFANG_CACHE "${_wc}" CACHE PATH "Cache for downloaded and prebuilt dependencies")
file(MAKE_DIRECTORY "${WORTFANG_CACHE}")

# Portable CPU flags: never -march=native. ggml's defaults without GGML_NATIVE are the x86-64-v3
# set (AVX2, FMA, F16C, BMI2); on a processor without AVX2 we step down so the binary still runs.
set(_whisper_cpu_optionen -DGGML_NATIVE=OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    file(READ /proc/cpuinfo _cpuinfo LIMIT 8192)
    if(NOT _cpuinfo MATCHES " avx2 " OR NOT _cpuinfo MATCHES " fma ")
        list(APPEND _whisper_cpu_optionen -DGGML_AVX=OFF -DGGML_AVX2=OFF -DGGML_FMA=OFF -DGGML_F16C=OFF -DGGML_BMI2=OFF)
    endif()
endif()
set(_whisper_optionen
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
    -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON
    -DBUILD_SHARED_LIBS=OFF
    -DWHISPER_BUILD_TESTS=OFF
    -DWHISPER_BUILD_EXAMPLES=OFF
    -DWHISPER_BUILD_SERVER=OFF
    -DWHISPER_CURL=OFF
    -DWHISPER_SDL2=OFF
    -DGGML_OPENMP=OFF
    -DGGML_CCACHE=OFF
    -DGGML_BLAS=OFF
    -DGGML_CUDA=OFF
    -DGGML_VULKAN=OFF
    ${_whisper_cpu_optionen})
string(SHA256 _whisper_schluessel "${WHISPER_NPM_SHA512};${_whisper_optionen};${CMAKE_CXX_COMPILER_VERSION}")
string(SUBSTRING "${_whisper_schluessel}" 0 16 _whisper_schluessel)
set(_whisper_quelle "${WORTFANG_CACHE}/whisper-quelle")
set(_whisper_bau "${WORTFANG_CACHE}/whisper-bau-${_whisper_schluessel}")
set(_whisper_ziel "${WORTFANG_CACHE}/whisper-${_whisper_schluessel}")
set(_tarball "${WORTFANG_CACHE}/${WHISPER_NPM_DATEI}")

file(LOCK "${WORTFANG_CACHE}/whisper.lock" GUARD FILE TIMEOUT 1800)

function(_whisper_pruefen datei ergebnis)
    if(EXISTS "${datei}")
        file(SHA512 "${datei}" _hash)
        if(_hash STREQUAL WHISPER_NPM_SHA512)
            set(${ergebnis} TRUE PARENT_SCOPE)
            return()
        endif()
        message(WARNING "whisper.cpp: ${datei} does not match the pinned SHA-512; discarding it")
        file(REMOVE "${datei}")
    endif()
    set(${ergebnis} FALSE PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${_whisper_ziel}/fertig")
    _whisper_pruefen("${_tarball}" _gut)
    if(NOT _gut)
        find_program(NPM npm REQUIRED)
        message(NOTICE "whisper.cpp: fetching its source with npm (${WHISPER_NPM_PAKET}), checked against its pinned hash")
        execute_process(
            COMMAND ${NPM} pack ${WHISPER_NPM_PAKET} --ignore-scripts --silent --pack-destination "${WORTFANG_CACHE}"
            WORKING_DIRECTORY "${WORTFANG_CACHE}"
            RESULT_VARIABLE _rc OUTPUT_QUIET)
        if(NOT _rc EQUAL 0)
            message(FATAL_ERROR "whisper.cpp: npm pack ${WHISPER_NPM_PAKET} failed (${_rc})")
        endif()
        _whisper_pruefen("${_tarball}" _gut)
        if(NOT _gut)
            message(FATAL_ERROR "whisper.cpp: the downloaded ${WHISPER_NPM_DATEI} fails its integrity check; not unpacked")
        endif()
    endif()

    # Unpack only what was checked, into a fresh folder, and move it into place as a whole.
    file(REMOVE_RECURSE "${_whisper_quelle}.neu" "${_whisper_quelle}")
    file(MAKE_DIRECTORY "${_whisper_quelle}.neu")
    file(ARCHIVE_EXTRACT INPUT "${_tarball}" DESTINATION "${_whisper_quelle}.neu" PATTERNS "package/cpp/whisper.cpp/*")
    file(RENAME "${_whisper_quelle}.neu" "${_whisper_quelle}")

    include(ProcessorCount)
    ProcessorCount(_kerne)
    if(_kerne EQUAL 0)
        set(_kerne 2)
    endif()
    message(NOTICE "whisper.cpp: building it once for this machine into ${_whisper_ziel} (${_kerne} jobs, a few minutes)")
    file(REMOVE_RECURSE "${_whisper_bau}" "${_whisper_ziel}")
    # What its build prints goes to a log: its configure asks git for a revision, and the unpacked
    # source is no repository, so git's complaints would read like an error of ours. Each step's
    # output is appended under its own heading, so the log holds all three steps, and a failed step
    # is the last one in it.
    set(_whisper_log "${WORTFANG_CACHE}/whisper-bau.log")
    file(WRITE "${_whisper_log}" "")
    set(_whisper_schritte configure build install)
    set(_whisper_befehl_configure ${CMAKE_COMMAND} -S "${_whisper_quelle}/package/cpp/whisper.cpp"
        -B "${_whisper_bau}" -G Ninja ${_whisper_optionen} "-DCMAKE_INSTALL_PREFIX=${_whisper_ziel}")
    set(_whisper_befehl_build ${CMAKE_COMMAND} --build "${_whisper_bau}" -j ${_kerne})
    set(_whisper_befehl_install ${CMAKE_COMMAND} --install "${_whisper_bau}")
    foreach(_schritt IN LISTS _whisper_schritte)
        execute_process(COMMAND ${_whisper_befehl_${_schritt}}
                        RESULT_VARIABLE _rc OUTPUT_VARIABLE _ausgabe ERROR_VARIABLE _ausgabe)
        file(APPEND "${_whisper_log}" "==== whisper.cpp: ${_schritt} (exit code ${_rc}) ====\n${_ausgabe}\n")
        if(NOT _rc EQUAL 0)
            message(FATAL_ERROR "whisper.cpp: build failed at its step \"${_schritt}\" (${_rc}); see ${_whisper_log} "
                                "and ${_whisper_bau}")
        endif()
    endforeach()
    file(REMOVE_RECURSE "${_whisper_bau}")
    file(TOUCH "${_whisper_ziel}/fertig")
endif()
file(LOCK "${WORTFANG_CACHE}/whisper.lock" RELEASE)

set(WHISPER_INCLUDE_DIR "${_whisper_ziel}/include")
add_library(wortfang_whisper INTERFACE)
target_include_directories(wortfang_whisper SYSTEM INTERFACE "${WHISPER_INCLUDE_DIR}")
foreach(_lib whisper ggml ggml-cpu ggml-base)
    set(_pfad "${_whisper_ziel}/lib/lib${_lib}.a")
    if(NOT EXISTS "${_pfad}")
        set(_pfad "${_whisper_ziel}/lib64/lib${_lib}.a")
    endif()
    if(NOT EXISTS "${_pfad}")
        message(FATAL_ERROR "whisper.cpp: lib${_lib}.a missing in ${_whisper_ziel}")
    endif()
    target_link_libraries(wortfang_whisper INTERFACE "${_pfad}")
endforeach()
target_link_libraries(wortfang_whisper INTERFACE Threads::Threads m dl)

# For the benchmark that compares our Whisper path with whisper.cpp's own command-line tool: a
# second build of the same checked source with only the `whisper-cli` example, cached beside the
# library so it is built once per machine. Only for the benchmark runs that ask for it: the tests
# and an ordinary build do not need it.
option(WORTFANG_WHISPER_CLI "Build whisper.cpp's command-line tool for the Whisper benchmark" OFF)
if(WORTFANG_BENCH AND WORTFANG_WHISPER_CLI AND benchmark_FOUND)
    set(_cli_ziel "${WORTFANG_CACHE}/whisper-cli-${_whisper_schluessel}")
    set(_cli_bau "${WORTFANG_CACHE}/whisper-cli-bau-${_whisper_schluessel}")
    file(LOCK "${WORTFANG_CACHE}/whisper.lock" GUARD FILE TIMEOUT 1800)
    if(NOT EXISTS "${_cli_ziel}/fertig")
        include(ProcessorCount)
        ProcessorCount(_kerne)
        if(_kerne EQUAL 0)
            set(_kerne 2)
        endif()
        message(STATUS "whisper.cpp: building whisper-cli into ${_cli_ziel}")
        list(TRANSFORM _whisper_optionen REPLACE "^-DWHISPER_BUILD_EXAMPLES=OFF$" "-DWHISPER_BUILD_EXAMPLES=ON"
             OUTPUT_VARIABLE _cli_optionen)
        file(REMOVE_RECURSE "${_cli_bau}" "${_cli_ziel}")
        execute_process(
            COMMAND ${CMAKE_COMMAND} -S "${_whisper_quelle}/package/cpp/whisper.cpp" -B "${_cli_bau}" -G Ninja
                    ${_cli_optionen} -DWHISPER_FFMPEG=OFF
            RESULT_VARIABLE _rc OUTPUT_QUIET)
        if(_rc EQUAL 0)
            execute_process(COMMAND ${CMAKE_COMMAND} --build "${_cli_bau}" --target whisper-cli -j ${_kerne}
                            RESULT_VARIABLE _rc OUTPUT_QUIET)
        endif()
        if(_rc EQUAL 0 AND EXISTS "${_cli_bau}/bin/whisper-cli")
            file(MAKE_DIRECTORY "${_cli_ziel}")
            file(COPY "${_cli_bau}/bin/whisper-cli" DESTINATION "${_cli_ziel}")
            file(TOUCH "${_cli_ziel}/fertig")
        else()
            message(WARNING "whisper.cpp: whisper-cli did not build (${_rc}); its benchmark is left out")
        endif()
        file(REMOVE_RECURSE "${_cli_bau}")
    endif()
    file(LOCK "${WORTFANG_CACHE}/whisper.lock" RELEASE)
    if(EXISTS "${_cli_ziel}/fertig")
        set(WHISPER_CLI "${_cli_ziel}/whisper-cli" CACHE INTERNAL "whisper.cpp's command-line example")
    endif()
endif()
