# The embedded resources, by name: type and file in resources/. Both builds
# take them from this one list: the Windows build through a resource script,
# the POSIX build as byte tables compiled into the program.
set(PAGLOOM_RESOURCES
  "WSCRIPT|RCDATA|sample_script.txt"
  "WHEADER|RCDATA|header.html"
  "WFOOTER|RCDATA|footer.html"
  "WDONDOL|RCDATA|donate_download.html"
  "WHELP|RCDATA|help.rtf"
  "BTN1|BITMAP|btn1.bmp"
  "BTN2|BITMAP|btn2.bmp"
  "BTN3|BITMAP|btn3.bmp"
  "AICO|ICON|app.ico"
  "WANCHOR|RCDATA|jquery_anchor.js"
  "WZIPPNG|RCDATA|zip.png"
  "WSITEPNG|RCDATA|site_icon.png"
  # The example project's pictures and archives, for the sample script's pages.
  "WEXIMG01|RCDATA|../examples/pictures/MySoft1_logo.png"
  "WEXIMG02|RCDATA|../examples/pictures/MySoft1_screenshot1.png"
  "WEXIMG03|RCDATA|../examples/pictures/MySoft1_screenshot2.png"
  "WEXIMG04|RCDATA|../examples/pictures/MySoft2_logo.png"
  "WEXIMG05|RCDATA|../examples/pictures/MySoft2_img1.png"
  "WEXIMG06|RCDATA|../examples/pictures/MySoft2_img2.png"
  "WEXIMG07|RCDATA|../examples/pictures/MySoft2_screenshot1.png"
  "WEXIMG08|RCDATA|../examples/pictures/MySoft3_logo.png"
  "WEXIMG09|RCDATA|../examples/pictures/app3_subapp1_screenshot1.png"
  "WEXIMG10|RCDATA|../examples/pictures/app3_subapp2_screenshot1.png"
  "WEXIMG11|RCDATA|../examples/pictures/app3_subapp2_screenshot2.png"
  "WEXZIP1|RCDATA|../examples/archives/MySoft1.zip"
  "WEXZIP2|RCDATA|../examples/archives/MySoft2.zip"
  "WEXZIP3|RCDATA|../examples/archives/MySoft3.zip"
)

set(PAGLOOM_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PAGLOOM_RESOURCE_FILES "")
foreach(entry IN LISTS PAGLOOM_RESOURCES)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 2 file)
  list(APPEND PAGLOOM_RESOURCE_FILES ${PAGLOOM_RESOURCE_DIR}/${file})
endforeach()

function(pagloom_embed_resources target output)
  string(REPLACE ";" "," joined "${PAGLOOM_RESOURCES}")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DRESOURCE_DIR=${PAGLOOM_RESOURCE_DIR}
            "-DRESOURCES=${joined}" -P ${PROJECT_SOURCE_DIR}/cmake/embed_resources.cmake
    DEPENDS ${PAGLOOM_RESOURCE_FILES} ${PROJECT_SOURCE_DIR}/cmake/embed_resources.cmake
            ${PAGLOOM_RESOURCE_DIR}/resource_list.cmake
    COMMENT "Embedding resources"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()

# Writes the Windows build's resource script: every resource by its string
# name, language English (United States), 1033. The raw-data resources keep
# every byte of their files; windres stores a bitmap without its file header
# and an icon file as an icon group AICO whose images are RT_ICON 1 to 4.
function(pagloom_write_resource_script output)
  set(script "// Generated from resources/resource_list.cmake. Do not edit.\n")
  string(APPEND script "LANGUAGE 9, 1\n\n")
  foreach(entry IN LISTS PAGLOOM_RESOURCES)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 type)
    list(GET fields 2 file)
    string(APPEND script "${name} ${type} \"${PAGLOOM_RESOURCE_DIR}/${file}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${output} CONTENT "${script}" @ONLY)
  # Source properties belong to one directory: a directory that compiles the
  # script as well sets OBJECT_DEPENDS to PAGLOOM_RESOURCE_FILES itself.
  set_source_files_properties(${output} PROPERTIES OBJECT_DEPENDS "${PAGLOOM_RESOURCE_FILES}")
endfunction()

# Writes the resource script of pagloom.exe's identity, compiled into the
# program only: the application manifest and the version resource, from
# the project's version (four numbers, missing ones 0). The manifest file
# is not named pagloom.exe.manifest: beside the program, Windows would take
# it for the program's own, and the embedded one would go untested.
function(pagloom_write_identity_script output)
  set(numbers "")
  foreach(part MAJOR MINOR PATCH TWEAK)
    set(number "${PROJECT_VERSION_${part}}")
    if(number STREQUAL "")
      set(number 0)
    endif()
    list(APPEND numbers ${number})
  endforeach()
  list(JOIN numbers "." PAGLOOM_VERSION_QUAD)
  list(JOIN numbers "," PAGLOOM_VERSION_COMMAS)
  get_filename_component(folder ${output} DIRECTORY)
  set(PAGLOOM_MANIFEST ${folder}/pagloom_identity.manifest)
  configure_file(${PAGLOOM_RESOURCE_DIR}/pagloom.exe.manifest.in ${PAGLOOM_MANIFEST} @ONLY)
  configure_file(${PAGLOOM_RESOURCE_DIR}/pagloom_identity.rc.in ${output} @ONLY)
  set_source_files_properties(${output} PROPERTIES OBJECT_DEPENDS ${PAGLOOM_MANIFEST})
endfunction()
