# Fails when a gettext text of the sources has no translation in a catalogue: extracts the texts of
# the sources as they are now (not as they were at configure time) and compares the catalogue with them.
# Arguments: -DSOURCE_DIR= -DFOLDERS=<folders separated by ","> -DCATALOGUE=<x.po> -DWORK_DIR=
#            -DXGETTEXT_EXECUTABLE= -DMSGCMP_EXECUTABLE=
include("${CMAKE_CURRENT_LIST_DIR}/gettextSources.cmake")

string(REPLACE "," ";" folders "${FOLDERS}")
nimbrel_gettext_sources(sources "${SOURCE_DIR}" "${folders}")
list(JOIN sources "\n" sourceLines)
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/sources.txt" "${sourceLines}\n")
execute_process(
    COMMAND "${XGETTEXT_EXECUTABLE}" ${NIMBREL_XGETTEXT_OPTIONS} --directory "${SOURCE_DIR}"
            --files-from "${WORK_DIR}/sources.txt" --output "${WORK_DIR}/current.pot"
    RESULT_VARIABLE extracted)
if(NOT extracted EQUAL 0)
    message(FATAL_ERROR "xgettext failed (${extracted})")
endif()
# Untranslated and fuzzy entries of the catalogue count as missing.
execute_process(COMMAND "${MSGCMP_EXECUTABLE}" "${CATALOGUE}" "${WORK_DIR}/current.pot"
    RESULT_VARIABLE compared OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT compared EQUAL 0)
    message(FATAL_ERROR "${CATALOGUE} lacks translations of texts in the sources:\n${out}${err}")
endif()
message(STATUS "${CATALOGUE} translates every text of the sources")
