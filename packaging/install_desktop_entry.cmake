# Runs at install time, when the prefix the files go under is known (make install, cmake
# --install --prefix, CPack): writes a game's desktop entry with the launcher's absolute path and
# installs it, DESTDIR and all.
#   GAME_ENTRY_TEMPLATE, GAME_ENTRY_OUTPUT, GAME_LAUNCHER, GAME_APPLICATIONS_DIR
foreach(dir GAME_LAUNCHER GAME_APPLICATIONS_DIR)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()

string(FIND "${GAME_LAUNCHER}" "\n" newline)
if(NOT newline EQUAL -1)
  message(FATAL_ERROR "A desktop entry cannot name a program whose path holds a line break")
endif()
set(exec "${GAME_LAUNCHER}")
if(NOT exec MATCHES "^[A-Za-z0-9/._+-]+$")
  # Quoted as an Exec argument, then escaped as a desktop entry string value.
  string(REPLACE "\\" "\\\\" exec "${exec}")
  foreach(special "\"" "`" "$")
    string(REPLACE "${special}" "\\${special}" exec "${exec}")
  endforeach()
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  set(exec "\"${exec}\"")
endif()

file(READ "${GAME_ENTRY_TEMPLATE}" entry)
string(REPLACE "@LAUNCHER@" "${exec}" entry "${entry}")
file(WRITE "${GAME_ENTRY_OUTPUT}" "${entry}")
file(INSTALL DESTINATION "${GAME_APPLICATIONS_DIR}" TYPE FILE FILES "${GAME_ENTRY_OUTPUT}")
