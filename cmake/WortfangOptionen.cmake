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
set(CMAKE_AUTOMOC ON)
