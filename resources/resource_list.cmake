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
)

set(PAGLOOM_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(pagloom_embed_resources target output)
  set(inputs "")
  foreach(entry IN LISTS PAGLOOM_RESOURCES)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 2 file)
    list(APPEND inputs ${PAGLOOM_RESOURCE_DIR}/${file})
  endforeach()
  string(REPLACE ";" "," joined "${PAGLOOM_RESOURCES}")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DRESOURCE_DIR=${PAGLOOM_RESOURCE_DIR}
            "-DRESOURCES=${joined}" -P ${PROJECT_SOURCE_DIR}/cmake/embed_resources.cmake
    DEPENDS ${inputs} ${PROJECT_SOURCE_DIR}/cmake/embed_resources.cmake
            ${PAGLOOM_RESOURCE_DIR}/resource_list.cmake
    COMMENT "Embedding resources"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
