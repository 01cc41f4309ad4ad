# The packages that scripts/package.sh makes with CPack from what the
# install rules put in place: from a native build a Debian package of the
# console program, from the mingw build pagloom-VERSION-win64.zip.
set(CPACK_PACKAGE_NAME pagloom)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the pagloom authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "static jQuery Mobile website from a plain-text site script")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
# Read by cmake/package_staging.cmake, which CPack runs on its staging folder.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_staging.cmake)
set(CPACK_PAGLOOM_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PAGLOOM_WEBP_LICENSE ${PROJECT_SOURCE_DIR}/third_party/libwebp/COPYING)
set(CPACK_PAGLOOM_STB_LICENSE ${PROJECT_SOURCE_DIR}/third_party/stb/LICENSE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME pagloom-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the pagloom authors <pagloom@users.noreply.example>"
      CACHE STRING "The Maintainer field of the Debian package")
  set(CPACK_DEBIAN_PACKAGE_SECTION web)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries the program links, found by dpkg-shlibdeps; xdg-open
  # opens the help document.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "pagloom turns one plain-text site script and three HTML templates into a
static, mobile-friendly website in jQuery Mobile 1.2 markup: one page per
page block, screenshot popup galleries, inline pictures, download blocks,
redirect pages and an index page. It is made for people who publish small
pieces of software. This is the console program; it is released under the
MIT licence.")
endif()
include(CPack)
