# The floors of WortfangMac/, bottom up: each folder and the folders directly beneath it.
# One table for two checks that must not drift apart: the include check (tests/schichten) lets a
# file include its own folder and whatever lies beneath it, and the build links each folder's
# library to exactly the libraries of the folders directly beneath it (WortfangMac/CMakeLists.txt),
# so a reference upward fails to link as well. Usable in a project and in script mode (-P).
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

# The folders with a library of their own, bottom up (main.cpp is the executable).
set(WORTFANG_STOCKWERKE grund textregeln erscheinung audio politur verlauf diktat modi overlay instanz
    aktualisierung kurzbefehle einstellungen app werkbank)

# Everything beneath a folder, directly or further down: darunter_<folder>.
foreach(_stockwerk IN LISTS WORTFANG_STOCKWERKE ITEMS main.cpp)
    set(_offen ${unter_${_stockwerk}})
    set(_darunter "")
    while(_offen)
        list(POP_FRONT _offen _naechster)
        if(NOT _naechster IN_LIST _darunter)
            list(APPEND _darunter ${_naechster})
            list(APPEND _offen ${unter_${_naechster}})
        endif()
    endwhile()
    set(darunter_${_stockwerk} ${_darunter})
endforeach()
