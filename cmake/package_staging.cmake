# Run by CPack on its staging folder, after the install and before the
# packing (CPACK_PRE_BUILD_SCRIPTS). A Debian package takes what Debian
# policy asks beyond the install: the manual page compressed, the licence as
# usr/share/doc/pagloom/copyright, and a changelog. gzip -9n keeps no name
# and no time; the changelog's date is SOURCE_DATE_EPOCH's when it is set.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(usr ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${usr}/share/doc/${CPACK_PACKAGE_NAME})

function(pagloom_gzip file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${file} failed")
  endif()
endfunction()

pagloom_gzip(${usr}/share/man/man1/pagloom.1)

file(READ ${CPACK_PAGLOOM_LICENSE} licence)
file(WRITE ${doc}/copyright
     "${CPACK_PACKAGE_NAME} ${CPACK_PACKAGE_VERSION}\n\n"
     "Copyright (c) 2026 the pagloom authors\n\n"
     "Released under the MIT licence:\n\n${licence}")
file(REMOVE ${doc}/LICENSE)

string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${doc}/changelog
     "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
     "  * pagloom ${CPACK_PACKAGE_VERSION}, packaged by scripts/package.sh.\n\n"
     " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n")
pagloom_gzip(${doc}/changelog)
