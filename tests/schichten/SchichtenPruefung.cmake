# Checks that no include crosses a floor the wrong way.
#   cmake -DQUELLEN=<WortfangMac folder> -DWIDGETS=<QtWidgets include folder> -P SchichtenPruefung.cmake
#
# Two directions are checked. Across folders: each folder names the folders directly beneath it
# (the table in cmake/Stockwerke.cmake, which the libraries' links follow too); a file may include
# its own folder and whatever lies beneath it, directly or further down, and nothing beside or
# above it. Within a folder: the widgets (werkbank/ and every <folder>/ansicht/) stand above the
# logic, so logic never includes a widget file or a QtWidgets header; an ansicht/ folder may include
# the ansicht/ folders of what lies beneath its own folder, and werkbank/, the widget kit they share.
cmake_minimum_required(VERSION 3.25)

# The table of floors, shared with the build's link arrows.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Stockwerke.cmake)
set(ordner ${WORTFANG_STOCKWERKE} main.cpp)

# The folder of a path, and whether the path lies in the widgets.
function(ort_von pfad ordner_var widgets_var)
    set(widgets FALSE)
    if(pfad STREQUAL "main.cpp")
        set(o main.cpp)
        set(widgets TRUE)
    elseif(pfad MATCHES "^([a-z]+)/")
        set(o "${CMAKE_MATCH_1}")
        if(o STREQUAL "werkbank" OR pfad MATCHES "^[a-z]+/ansicht/")
            set(widgets TRUE)
        endif()
    else()
        set(o "")
    endif()
    set(${ordner_var} "${o}" PARENT_SCOPE)
    set(${widgets_var} ${widgets} PARENT_SCOPE)
endfunction()

file(GLOB widget_kopfdateien RELATIVE "${WIDGETS}" "${WIDGETS}/Q*")
if(NOT widget_kopfdateien)
    message(FATAL_ERROR "no QtWidgets headers found in '${WIDGETS}'")
endif()

file(GLOB_RECURSE dateien RELATIVE "${QUELLEN}" "${QUELLEN}/*.h" "${QUELLEN}/*.cpp")
set(verstoesse 0)
foreach(datei IN LISTS dateien)
    ort_von("${datei}" eigener eigene_widgets)
    if(NOT eigener OR NOT eigener IN_LIST ordner)
        message(SEND_ERROR "${datei}: its folder has no row in the table of floors (cmake/Stockwerke.cmake)")
        math(EXPR verstoesse "${verstoesse} + 1")
        continue()
    endif()
    file(STRINGS "${QUELLEN}/${datei}" zeilen REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(zeile IN LISTS zeilen)
        if(zeile MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
            set(ziel "${CMAKE_MATCH_1}")
            if(NOT EXISTS "${QUELLEN}/${ziel}")
                continue() # a generated file (.moc) or one beside it
            endif()
            ort_von("${ziel}" fremder fremde_widgets)
            if(fremde_widgets AND NOT eigene_widgets)
                message(SEND_ERROR "${datei} (logic) includes ${ziel} (widgets)")
                math(EXPR verstoesse "${verstoesse} + 1")
            elseif(fremder STREQUAL eigener OR fremder IN_LIST darunter_${eigener})
                # Its own folder, or beneath it.
            elseif(fremder STREQUAL "werkbank" AND eigene_widgets)
                # The widget kit, for every widget.
            else()
                string(REPLACE ";" ", " erlaubt "${darunter_${eigener}}")
                message(SEND_ERROR "${datei} (${eigener}) includes ${ziel} (${fremder}), which does not lie "
                                   "beneath it; ${eigener} may include only its own folder and: ${erlaubt}")
                math(EXPR verstoesse "${verstoesse} + 1")
            endif()
        elseif(zeile MATCHES "#[ \t]*include[ \t]*<(QtWidgets/)?([^>/]+)>" AND NOT eigene_widgets)
            if(CMAKE_MATCH_1 OR "${CMAKE_MATCH_2}" IN_LIST widget_kopfdateien)
                message(SEND_ERROR "${datei} (logic) includes the widget header <${CMAKE_MATCH_1}${CMAKE_MATCH_2}>")
                math(EXPR verstoesse "${verstoesse} + 1")
            endif()
        endif()
    endforeach()
endforeach()
list(LENGTH dateien anzahl)
if(verstoesse GREATER 0)
    message(FATAL_ERROR "${verstoesse} include(s) cross a floor the wrong way")
endif()
message(STATUS "${anzahl} files, every include within its floor or beneath it")
