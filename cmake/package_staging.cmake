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
# pagloom and one for each library linked into the program, each with the
# text of its licence. A licence file is: the copyright line (after a title
# line, in ours), then the licence text; the holder is what follows
# "Copyright (c) ".
function(pagloom_read_licence file copyright text)
  file(READ ${file} licence)
  if(NOT licence MATCHES "(^|\n)Copyright \\(c\\) ([^\n]+)\n\n(.*)$")
    message(FATAL_ERROR "${file} has no copyright line")
  endif()
  set(holder ${CMAKE_MATCH_2})
  # The licence text as the format wants it: each line led by a space, an
  # empty line as " .".
  string(STRIP "${CMAKE_MATCH_3}" body)
  string(REPLACE "\n\n" "\n.\n" body "${body}")
  string(REPLACE "\n" "\n " body "${body}")
  set(${copyright} ${holder} PARENT_SCOPE)
  set(${text} ${body} PARENT_SCOPE)
endfunction()

pagloom_read_licence(${CPACK_PAGLOOM_LICENSE} own_copyright own_text)
pagloom_read_licence(${CPACK_PAGLOOM_WEBP_LICENSE} webp_copyright webp_text)
# stb's notice offers the MIT licence (Expat, the same text as ours) or the
# public domain; its copyright line is taken from it.
file(STRINGS ${CPACK_PAGLOOM_STB_LICENSE} stb_copyright REGEX "^Copyright \\(c\\) ")
if(NOT stb_copyright)
  message(FATAL_ERROR "${CPACK_PAGLOOM_STB_LICENSE} has no copyright line")
endif()
string(REGEX REPLACE "^Copyright \\(c\\) " "" stb_copyright "${stb_copyright}")
file(WRITE ${doc}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${CPACK_PACKAGE_NAME}\n\n"
     "Files: *\n"
     "Copyright: ${own_copyright}\n"
     "License: Expat\n\n"
     "Files: third_party/libwebp/*\n"
     "Copyright: ${webp_copyright}\n"
     "License: BSD-3-Clause\n\n"
     "Files: third_party/stb/*\n"
     "Copyright: ${stb_copyright}\n"
     "License: Expat\n\n"
     "License: Expat\n ${own_text}\n\n"
     "License: BSD-3-Clause\n ${webp_text}\n")
file(REMOVE ${doc}/LICENSE ${doc}/LICENSE-libwebp ${doc}/LICENSE-stb)

string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${doc}/changelog
     "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
     "  * pagloom ${CPACK_PACKAGE_VERSION}, packaged by scripts/package.sh.\n\n"
     " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n")
pagloom_gzip(${doc}/changelog)
