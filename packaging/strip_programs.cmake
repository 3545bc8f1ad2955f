# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on its staging folder before it packs it: the programs stripped as Debian's
# dh_strip strips a package's, symbols and the compilers' .comment and .note sections too.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
if(NOT programs)
  message(FATAL_ERROR "no programs to strip in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_ORIBI2_STRIP}" --remove-section=.comment --remove-section=.note
                          --strip-unneeded "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
