# Checks that no include crosses a floor the wrong way.
#   cmake -DQUELLEN=<WortfangMac folder> -DWIDGETS=<QtWidgets include folder> -P SchichtenPruefung.cmake
#
# Two directions are checked. Across folders: each folder names the folders directly beneath it
# (the table below); a file may include its own folder and whatever lies beneath it, directly or
# further down, and nothing beside or above it. Within a folder: the widgets (werkbank/ and every
# <folder>/ansicht/) stand above the logic, so logic never includes a widget file or a QtWidgets
# header; an ansicht/ folder may include the ansicht/ folders of what lies beneath its own folder,
# and werkbank/, the widget kit they share.
cmake_minimum_required(VERSION 3.25)

# The floors, bottom up: folder, then the folders directly beneath it.
set(unter_grund "")
set(unter_textregeln grund)
# Colours, palette and the file manager's reveal: beneath everything that draws or shows a file.
set(unter_erscheinung grund)
set(unter_audio textregeln)
set(unter_politur audio)
set(unter_verlauf politur erscheinung)
set(unter_diktat verlauf)
set(unter_modi diktat)
# The overlay's mode bar draws the mode wheel of modi/.
set(unter_overlay modi)
set(unter_instanz grund)
# The remote flags are read beside the keyboard layout the polish reports.
set(unter_aktualisierung politur)
# A hotkey conflict is reported as an overlay notice.
set(unter_kurzbefehle overlay)
set(unter_einstellungen overlay kurzbefehle instanz aktualisierung)
set(unter_app einstellungen)
set(unter_main.cpp app)
# The widget kit, beneath every ansicht/ folder.
set(unter_werkbank textregeln erscheinung)
set(ordner grund textregeln erscheinung audio politur verlauf diktat modi overlay instanz aktualisierung
    kurzbefehle einstellungen app main.cpp werkbank)

# Everything beneath a folder, directly or further down.
foreach(o IN LISTS ordner)
    set(offen ${unter_${o}})
    set(darunter "")
    while(offen)
        list(POP_FRONT offen naechster)
        if(NOT naechster IN_LIST darunter)
            list(APPEND darunter ${naechster})
            list(APPEND offen ${unter_${naechster}})
        endif()
    endwhile()
    set(darunter_${o} ${darunter})
endforeach()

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
        message(SEND_ERROR "${datei}: its folder has no row in the table of floors (tests/schichten)")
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
