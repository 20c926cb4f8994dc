# The keys each game shows its players, written once: the manual pages and the browser pages are
# made from these lists, and a test holds the README's key tables to them.
#
# A list is named GAME_KEYS_<game>_<screen>; each entry is "keys|English|German". Keys are
# blank-separated names, " / " between alternatives: Left Right Up Down are the arrows, Space
# the space bar, anything else stands for itself.

set(GAME_KEYS_sixfall_menu
    "m|play with sound|mit Ton"
    "o|play without sound|ohne Ton"
    "g|run the speed check again|Geschwindigkeitsprüfung"
    "e|end the program|Ende")
set(GAME_KEYS_sixfall_game
    "Left / K|move left|links"
    "Right / M|move right|rechts"
    "d|turn a quarter turn|drehen"
    "s|mirror|spiegeln"
    "Space|drop|fallen lassen"
    "g|give up|aufgeben")

set(GAME_KEYS_fivefall_menu
    "m|play with sound|mit Ton"
    "o|play without sound|ohne Ton"
    "g|run the speed check again|Geschwindigkeitsprüfung"
    "t|choose the game keys|Tastenbelegung ändern"
    "e|end the program|Ende")

set(GAME_KEYS_quintolin_choice
    "Up Down Left Right / H P K M|move the cursor circle|Cursor"
    "Space|play the board of the piece under the cursor|Brett spielen"
    "f|end the program|Ende"
    "e|clear the choice screen, after which only f leads on|Auswahl löschen")
set(GAME_KEYS_quintolin_board
    "Up Down Left Right / H P K M|move the cursor, or the piece in hand|bewegen"
    "Space|pick up the piece under the cursor, or put the piece in hand down|nehmen und ablegen"
    "d|turn the piece in hand a quarter turn|drehen"
    "s|mirror the piece in hand|spiegeln"
    "e|back to the choice (not while a piece is in hand)|zurück")

# One entry's parts into <prefix>_KEYS (a list of alternatives, each a list of key names),
# <prefix>_ENGLISH and <prefix>_GERMAN.
function(game_key_entry entry prefix)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 keys)
  list(GET parts 1 english)
  list(GET parts 2 german)
  string(REPLACE " / " ";" alternatives "${keys}")
  set(${prefix}_KEYS "${alternatives}" PARENT_SCOPE)
  set(${prefix}_ENGLISH "${english}" PARENT_SCOPE)
  set(${prefix}_GERMAN "${german}" PARENT_SCOPE)
endfunction()

# One alternative (key names separated by blanks) in a format: man, html or markdown.
function(game_key_names names format out)
  set(shown)
  string(REPLACE " " ";" names "${names}")
  foreach(name IN LISTS names)
    set(man_Left [[\(<-]])
    set(man_Right [[\(->]])
    set(man_Up [[\(ua]])
    set(man_Down [[\(da]])
    set(text_Left "←")
    set(text_Right "→")
    set(text_Up "↑")
    set(text_Down "↓")
    set(html_Space "Leertaste")
    if(format STREQUAL "man")
      if(DEFINED man_${name})
        set(name "${man_${name}}")
      endif()
      list(APPEND shown "${name}")
    elseif(format STREQUAL "html")
      if(DEFINED text_${name})
        set(name "${text_${name}}")
      elseif(DEFINED html_${name})
        set(name "${html_${name}}")
      endif()
      list(APPEND shown "<kbd>${name}</kbd>")
    else()
      # The README's tables: arrows as themselves, letters in bold, Space as a word.
      if(DEFINED text_${name})
        set(name "${text_${name}}")
      elseif(NOT name STREQUAL "Space")
        set(name "**${name}**")
      endif()
      list(APPEND shown "${name}")
    endif()
  endforeach()
  list(JOIN shown " " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

# An entry's keys in a format (html, markdown), the alternatives joined by " / ".
function(game_key_alternatives alternatives format out)
  set(shown)
  foreach(alternative IN LISTS alternatives)
    game_key_names("${alternative}" ${format} names)
    list(APPEND shown "${names}")
  endforeach()
  list(JOIN shown " / " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

# A screen's keys as a manual page's tagged paragraphs.
function(game_keys_man game screen out)
  set(text "")
  foreach(entry IN LISTS GAME_KEYS_${game}_${screen})
    game_key_entry("${entry}" key)
    set(line "")
    list(LENGTH key_KEYS count)
    foreach(alternative IN LISTS key_KEYS)
      game_key_names("${alternative}" man shown)
      if(count EQUAL 1)
        set(line ".B ${shown}")
      elseif(line STREQUAL "")
        set(line ".BR \"${shown}\"")
      else()
        string(APPEND line " \" or \" \"${shown}\"")
      endif()
    endforeach()
    string(APPEND text ".TP\n${line}\n${key_ENGLISH}\n")
  endforeach()
  string(REGEX REPLACE "\n$" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A screen's keys as one line, "keys action, keys action, ...": the browser page's (html, in
# German) or the README's prose (markdown, in English).
function(game_keys_line game screen format out)
  set(items)
  foreach(entry IN LISTS GAME_KEYS_${game}_${screen})
    game_key_entry("${entry}" key)
    game_key_alternatives("${key_KEYS}" ${format} keys)
    if(format STREQUAL "html")
      list(APPEND items "${keys} ${key_GERMAN}")
    else()
      list(APPEND items "${keys} ${key_ENGLISH}")
    endif()
  endforeach()
  list(JOIN items ", " line)
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# A screen's keys as the README's table rows, "| ← / **K** | move left |", one a line.
function(game_keys_markdown game screen out)
  set(rows "")
  foreach(entry IN LISTS GAME_KEYS_${game}_${screen})
    game_key_entry("${entry}" key)
    game_key_alternatives("${key_KEYS}" markdown keys)
    string(APPEND rows "| ${keys} | ${key_ENGLISH} |\n")
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()
