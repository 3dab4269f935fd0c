# Turns one text form file into a source file that registers it, under its form's class name,
# at static initialisation. Run as: cmake -DINPUT=<file.dfm> -DOUTPUT=<file.cpp> -P EmbedFormResource.cmake
file(READ "${INPUT}" text)
string(REGEX MATCH "^[ \t\r\n]*object[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*:[ \t]*([A-Za-z_][A-Za-z0-9_]*)" header "${text}")
if(NOT header)
  message(FATAL_ERROR "${INPUT}: the text form does not start with 'object Name: TClass'")
endif()
set(class_name "${CMAKE_MATCH_1}")
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT}; do not edit.
#include \"platform/forms/FormResource.h\"

namespace {
const char kText[] = {
${bytes}0};
[[maybe_unused]] const bool kRegistered = (forms::RegisterFormResource(\"${class_name}\", std::string_view(kText, ${size})), true);
}  // namespace
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
