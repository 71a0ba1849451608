# Checks that the help page tells of every file the README lists in the
# program folder (the program and its extension aside) and of every command
# of the main window, so that a file or a command added to the program
# without a word on the help page fails the build's tests.
# Run with -DHELP=<quillornhelp.html> -DREADME=<README.md>.
file(READ "${HELP}" help)
file(READ "${README}" readme)
string(REGEX MATCH "\n## The program folder\n(.*)" _ "${readme}")
string(REGEX REPLACE "\n## [^\n]*\n.*" "" folder_section "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\n\\| `[^`]+` \\|" rows "${folder_section}")
if(NOT rows)
  message(FATAL_ERROR "${README} has no table of the program folder's files")
endif()
set(missing)
foreach(row IN LISTS rows)
  string(REGEX MATCH "`([^`]+)`" _ "${row}")
  set(name "${CMAKE_MATCH_1}")
  if(name STREQUAL "quillorn" OR name MATCHES "^webext/")
    continue()
  endif()
  string(FIND "${help}" "<code>${name}</code>" at)
  if(at EQUAL -1)
    list(APPEND missing "the file ${name}")
  endif()
endforeach()
# The main window's commands, and the items of the page's context menu.
foreach(command "Check Directories..." "Submissions..." "Verify Listings" "Export..." "Select..."
                "Add Links" "Next" "Add..." "Edit..." "Delete" "Stop" "Remove"
                "Back" "Forward" "Reload" "Cut" "Copy" "Paste" "Select All" "Copy Link Address"
                "Fill Again" "Undo Fill")
  string(FIND "${help}" "<b>${command}</b>" at)
  if(at EQUAL -1)
    list(APPEND missing "the command ${command}")
  endif()
endforeach()
# The browser's keys.
foreach(key "Alt+Left" "Alt+Right" "F5" "Ctrl+R" "Escape" "Ctrl+F" "Ctrl+plus" "Ctrl+minus"
            "Ctrl+0" "Ctrl+Shift+F" "Ctrl+Shift+Z")
  string(FIND "${help}" "${key}" at)
  if(at EQUAL -1)
    list(APPEND missing "the key ${key}")
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "quillornhelp.html says nothing of ${missing}")
endif()
