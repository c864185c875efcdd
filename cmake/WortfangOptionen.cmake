# One interface target carries the language level, warnings and Qt defines; every target links it.
add_library(wortfang_optionen INTERFACE)
target_compile_features(wortfang_optionen INTERFACE cxx_std_20)
target_compile_options(wortfang_optionen INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2
    $<$<BOOL:${WORTFANG_WERROR}>:-Werror>)
target_compile_definitions(wortfang_optionen INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
    WORTFANG_VERSION="${PROJECT_VERSION}"
    WORTFANG_WEBSEITE="${WORTFANG_WEBSEITE}"
    WORTFANG_UPDATE_FEED="${WORTFANG_UPDATE_FEED}")
# A program records only the shared libraries it uses (Debian's linker records every one it is
# given): a test of the text rules does not load the sound server's or the desktop's libraries.
target_link_options(wortfang_optionen INTERFACE LINKER:--as-needed)
# Each source file of a QObject includes its own meta-object code at its end (moc_<Name>.cpp), so
# a program that links one class does not link every class of its library with it.
set(CMAKE_AUTOMOC ON)

# Every target's collective moc unit (mocs_compilation.cpp) is therefore empty, yet with the
# precompiled header it still loads a header image of some 200 MB: 3 to 6 seconds for each of
# over 200 empty units. Called once all targets exist, this compiles those units without it.
function(wortfang_moc_einheiten_ohne_pch)
    set(_ordner ${CMAKE_CURRENT_SOURCE_DIR})
    while(_ordner)
        list(POP_FRONT _ordner _dir)
        get_property(_unter DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
        list(APPEND _ordner ${_unter})
        get_property(_ziele DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(_ziel IN LISTS _ziele)
            get_target_property(_moc ${_ziel} AUTOMOC)
            get_target_property(_eigen ${_ziel} PRECOMPILE_HEADERS)
            get_target_property(_geliehen ${_ziel} PRECOMPILE_HEADERS_REUSE_FROM)
            if(NOT _moc OR (NOT _eigen AND NOT _geliehen))
                continue()
            endif()
            get_target_property(_autogen ${_ziel} AUTOGEN_BUILD_DIR)
            if(NOT _autogen)
                get_target_property(_bin ${_ziel} BINARY_DIR)
                set(_autogen ${_bin}/${_ziel}_autogen)
            endif()
            set_source_files_properties(${_autogen}/mocs_compilation.cpp TARGET_DIRECTORY ${_ziel}
                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endforeach()
    endwhile()
endfunction()

# Debug information stays in one .dwo file beside each object instead of being copied into every
# executable that links the libraries: with some 150 test programs that is most of the link time
# on a small machine and over ten gigabytes of disk. Debuggers find the .dwo files by their path.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(wortfang_optionen INTERFACE $<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
endif()

# A compiler cache when one is installed (the build is the same without it). Paths are taken
# relative to the folder above the clone and the build folder is not hashed, so clones and work
# trees side by side share their objects; the precompiled headers below need the sloppiness.
find_program(WORTFANG_CCACHE ccache)
if(WORTFANG_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT DEFINED ENV{WORTFANG_OHNE_CCACHE})
    get_filename_component(_ccache_basis "${PROJECT_SOURCE_DIR}/.." ABSOLUTE)
    set(_ccache_aufruf ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${_ccache_basis} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${WORTFANG_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${_ccache_aufruf})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_ccache_aufruf})
endif()

# Precompiled headers per layer: the standard, Qt and QCoro headers most files of that layer
# include. A layer's set holds nothing the layer may not use (no widgets below the widgets).
set(WORTFANG_PCH_GRUND
    <algorithm> <array> <chrono> <functional> <memory> <optional> <utility> <variant> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray>
    <QJsonDocument> <QJsonObject> <QList> <QMutex> <QObject> <QPointer> <QSet> <QString> <QStringList>
    <QTimer> <QUrl> <QVariant> <QCoroTask> <QCoroSignal> <tl/expected.hpp>)
set(WORTFANG_PCH_KERN ${WORTFANG_PCH_GRUND}
    <QGuiApplication> <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest> <QDBusConnection>
    <QDBusMessage> <QCoroNetworkReply>)
set(WORTFANG_PCH_OBERFLAECHE ${WORTFANG_PCH_KERN}
    <QWidget> <QPainter> <QLabel> <QVBoxLayout> <QHBoxLayout>)
