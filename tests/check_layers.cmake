# The layers' rules, checked on the product's sources (cmake -P, run as a
# test with -DSOURCE_DIR=...):
# - a system header (an angle-bracket include with "." or "/" in its name:
#   <windows.h>, <unistd.h>, <sys/stat.h>) appears only in the platform
#   implementations (and the Win32 ones' shared header of conversions),
#   the shell's entry and window files, and in
#   builder/picture_size.cpp, the one file that compiles <stb_image.h> and
#   <stb_image_resize.h> and includes <webp/decode.h> and <webp/encode.h>;
# - includes point down the layers, common <- builder <- scaffold <- shell,
#   with serve and publish beside scaffold (common <- builder <- serve <-
#   shell, common <- builder <- publish <- shell); above the builder only
#   its public header builder/builder.h is included, above serve only
#   serve/serve.h, and above publish only publish/publish.h.
set(failures "")
set(allowed_system "^(common/platform_[a-z0-9_]+\.cpp|common/platform_[a-z0-9_]+_win32\.h|shell/(entry|main_window|console_window)_[a-z0-9_]+\.cpp|builder/picture_size\.cpp)$")
set(may_include_common "common")
set(may_include_builder "common|builder")
set(may_include_scaffold "common|builder|scaffold")
set(may_include_serve "common|builder|serve")
set(may_include_publish "common|builder|publish")
set(may_include_shell "common|builder|scaffold|serve|publish|shell")
set(public_builder "builder/builder.h")
set(public_serve "serve/serve.h")
set(public_publish "publish/publish.h")
foreach(layer IN ITEMS common builder scaffold serve publish shell)
  file(GLOB sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.h)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "<([^>]+)>")
        set(header ${CMAKE_MATCH_1})
        if(header MATCHES "[./]" AND NOT source MATCHES "${allowed_system}")
          string(APPEND failures "${source}: system header <${header}>\n")
        endif()
      elseif(line MATCHES "\"([a-z_]+)/([^\"]+)\"")
        set(target_layer ${CMAKE_MATCH_1})
        set(header "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
        if(NOT target_layer MATCHES "^(${may_include_${layer}})$")
          string(APPEND failures "${source}: includes ${header} of a layer above it\n")
        elseif(DEFINED public_${target_layer} AND NOT layer STREQUAL target_layer
               AND NOT header STREQUAL public_${target_layer})
          string(APPEND failures "${source}: includes the ${target_layer} layer's own ${header}\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Layer rules broken:\n${failures}")
endif()
message(STATUS "Layer rules hold")
