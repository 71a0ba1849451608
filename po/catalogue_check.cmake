# Fails unless the translation PO is complete: msgfmt --check finds no fault
# and counts no untranslated or fuzzy message, and msgcmp finds a translation
# for every text that XGETTEXT (a list: the command) gathers from the sources now.
file(MAKE_DIRECTORY ${SCRATCH})

execute_process(
  COMMAND ${MSGFMT} --check --statistics --output-file=${SCRATCH}/check.mo ${PO}
  RESULT_VARIABLE status ERROR_VARIABLE statistics OUTPUT_VARIABLE statistics)
message(STATUS "${statistics}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msgfmt --check refuses ${PO}")
endif()
if(statistics MATCHES "untranslated|fuzzy")
  message(FATAL_ERROR "${PO} is not complete: ${statistics}")
endif()

execute_process(COMMAND ${XGETTEXT} --output=${SCRATCH}/sources.pot
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "xgettext failed: ${errors}")
endif()
execute_process(COMMAND ${MSGCMP} ${PO} ${SCRATCH}/sources.pot
  RESULT_VARIABLE status ERROR_VARIABLE missing OUTPUT_VARIABLE missing)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PO} lacks texts of the sources:\n${missing}")
endif()
