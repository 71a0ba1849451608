# Installs the build into a scratch root (as a package would, under /usr)
# and validates what the software centres read there: the metainfo file
# together with the desktop entry its launchable names.
#   cmake -DBUILD=<build folder> -DROOT=<scratch folder> -DAPPSTREAMCLI=<path> -P validate_installed.cmake
file(REMOVE_RECURSE "${ROOT}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${ROOT}/usr"
  RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "installing into ${ROOT} failed")
endif()
execute_process(COMMAND "${APPSTREAMCLI}" validate-tree --no-net --strict "${ROOT}"
  RESULT_VARIABLE valid)
file(REMOVE_RECURSE "${ROOT}")
if(NOT valid EQUAL 0)
  message(FATAL_ERROR "the installed metainfo is not valid")
endif()
