# System libraries, all from Debian 12 packages (scripts/einrichten.sh installs them).
find_package(Threads REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus Svg Multimedia Test)
find_package(QCoro6 REQUIRED COMPONENTS Core Network DBus)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n data)
# Answers a server packed although they were asked for as stored (zlib comes with Qt's own package).
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(LIBPULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswresample libavutil)
pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2 glib-2.0)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-xtest xcb-xfixes xcb-keysyms xcb-res x11 x11-xcb)
# The keyboard extension's events: the global shortcuts follow a change of the keyboard layout.
pkg_check_modules(XCB_XKB REQUIRED IMPORTED_TARGET xcb-xkb)
# Key symbols of every script for the shortcuts ("Alt+В" with the Russian layout).
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
find_library(CLD2_LIBRARY NAMES cld2 REQUIRED)
find_path(CLD2_INCLUDE_DIR NAMES cld2/public/compact_lang_det.h REQUIRED)
find_package(benchmark QUIET)
