# Run by CPack on its staging folder, after the install and before the
# packing (CPACK_PRE_BUILD_SCRIPTS). A Debian package takes what Debian
# policy asks beyond the install: the manual page compressed, the licences
# as usr/share/doc/pagloom/copyright, and a changelog. gzip -9n keeps no name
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

# The copyright file in Debian's machine-readable format: a paragraph for
# pagloom and one for each library linked into the program, with the text
# of the licence they share. A licence file is: a title line, the copyright
# line, then the licence text.
function(pagloom_read_licence file copyright text)
  file(STRINGS ${file} lines)
  set(holder "")
  set(body "")
  foreach(line IN LISTS lines)
    if(holder STREQUAL "" AND line MATCHES "^Copyright \\(c\\) (.+)$")
      set(holder ${CMAKE_MATCH_1})
    elseif(NOT holder STREQUAL "")
      string(APPEND body "${line} ")
    endif()
  endforeach()
  if(holder STREQUAL "")
    message(FATAL_ERROR "${file} has no copyright line")
  endif()
  string(REGEX REPLACE "[ ]+" " " body "${body}")
  string(STRIP "${body}" body)
  set(${copyright} ${holder} PARENT_SCOPE)
  set(${text} ${body} PARENT_SCOPE)
endfunction()

pagloom_read_licence(${CPACK_PAGLOOM_LICENSE} own_copyright own_text)
# The licence text as the format wants it: each line led by a space, an
# empty line as " .".
file(READ ${CPACK_PAGLOOM_LICENSE} licence)
string(REGEX REPLACE "^[^\n]*\n\n[^\n]*\n\n" "" licence "${licence}")
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${doc}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${CPACK_PACKAGE_NAME}\n\n"
     "Files: *\n"
     "Copyright: ${own_copyright}\n"
     "License: Expat\n\n"
     "License: Expat\n ${licence}\n")
file(REMOVE ${doc}/LICENSE)

string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${doc}/changelog
     "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
     "  * pagloom ${CPACK_PACKAGE_VERSION}, packaged by scripts/package.sh.\n\n"
     " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n")
pagloom_gzip(${doc}/changelog)
