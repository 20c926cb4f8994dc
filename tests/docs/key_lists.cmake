# The README's key lists against the one list the manual pages and the browser pages are made
# from: cmake -DSOURCE_DIR=... -P key_lists.cmake
include(${SOURCE_DIR}/packaging/game_keys.cmake)
file(READ ${SOURCE_DIR}/README.md readme)
# Prose may be wrapped anywhere.
string(REGEX REPLACE "[ \n]+" " " flowing "${readme}")

set(failures 0)
# Checks that the README holds what `kind` (prose: the task screen's sentence, table: the rows under a
# table's head) makes of the keys of `screen` ("game_screen").
function(expect_keys screen kind)
  string(REPLACE "_" ";" parts ${screen})
  if(kind STREQUAL "prose")
    game_keys_line(${parts} markdown line)
    set(text "${flowing}")
    set(wanted "Keys on the task screen: ${line}.")
  else()
    game_keys_markdown(${parts} rows)
    set(text "${readme}")
    set(wanted "|---|---|\n${rows}\n")
  endif()
  string(FIND "${text}" "${wanted}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "README: the keys of ${screen} should read\n${wanted}")
    math(EXPR count "${failures} + 1")
    set(failures ${count} PARENT_SCOPE)
  endif()
endfunction()

expect_keys(sixfall_menu prose)
expect_keys(fivefall_menu prose)
expect_keys(sixfall_game table)
expect_keys(quintolin_choice table)
expect_keys(quintolin_board table)
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} key lists in the README differ from packaging/game_keys.cmake")
endif()
