# Writes the live preview's scripts as texts compiled into the serve layer
# alone (the window program carries no part of the preview): one function a
# script, named in SCRIPTS as FUNCTION|file in resources/. Run as a script:
# -DOUTPUT -DRESOURCE_DIR -DSCRIPTS.
string(REPLACE "," ";" entries "${SCRIPTS}")
set(body "// Generated from resources/ by cmake/embed_preview_scripts.cmake. Do not edit.\n")
string(APPEND body "#include \"serve/served_files.h\"\n\nnamespace {\n")
set(functions "")
foreach(entry IN LISTS entries)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 function)
  list(GET fields 1 file)
  file(READ ${RESOURCE_DIR}/${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
  string(APPEND body "const unsigned char k${function}[] = {\n${bytes}0};\n")
  string(APPEND functions "\nconst char* ${function}() {\n    return reinterpret_cast<const char*>(k${function});\n}\n")
endforeach()
string(APPEND body "\n}  // namespace\n${functions}")
file(WRITE ${OUTPUT}.tmp "${body}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
