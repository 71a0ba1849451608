# Creates the user's files of a program folder when missing; never touches
# existing ones.
if(NOT EXISTS "${FOLDER}/addedlinks.txt")
  file(WRITE "${FOLDER}/addedlinks.txt" "")
endif()
if(NOT EXISTS "${FOLDER}/Info")
  file(MAKE_DIRECTORY "${FOLDER}/Info")
endif()
