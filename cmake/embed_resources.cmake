# Writes the POSIX build's resource table: one byte array per resource and a
# table of (name, bytes, size). Run as a script: -DOUTPUT -DRESOURCE_DIR -DRESOURCES.
string(REPLACE "," ";" entries "${RESOURCES}")
set(body "// Generated from resources/ by cmake/embed_resources.cmake. Do not edit.\n")
string(APPEND body "#include <cstddef>\n#include \"common/platform.h\"\n#include \"common/text.h\"\n\nnamespace {\n")
set(table "")
set(index 0)
foreach(entry IN LISTS entries)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 type)
  list(GET fields 2 file)
  if(NOT type STREQUAL "RCDATA")
    continue()  # pictures and the icon belong to the window, which POSIX has not
  endif()
  file(READ ${RESOURCE_DIR}/${file} hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
  string(APPEND body "const unsigned char kResource${index}[] = {\n${bytes}0};\n")
  string(APPEND table "    {\"${name}\", kResource${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "
struct EmbeddedResource {
    const char* Name;
    const unsigned char* Bytes;
    size_t Size;
};

const EmbeddedResource kEmbeddedResources[] = {
${table}};

}  // namespace

// Looks a raw-data resource up by name; as with the Windows resource lookup,
// at most the first 39 characters of the name take part, and ASCII letters
// match without regard to case.
bool LoadEmbeddedResource(const Text& name, Text& bytes) {
    Text key = name.substr(0, 39);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    for (const EmbeddedResource& resource : kEmbeddedResources) {
        if (key == resource.Name) {
            bytes.assign(reinterpret_cast<const char*>(resource.Bytes), resource.Size);
            return true;
        }
    }
    return false;
}
")
file(WRITE ${OUTPUT}.tmp "${body}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
