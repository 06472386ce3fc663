# The GPU's shaders, written once in platform/image/shaders/NAME.glsl, as
# the page's scripts and the window take them: each file's text without its
# comment lines and indentation, and without a #version line, which each
# host puts first (GLSL ES 3.00 in the page, GLSL 3.30 in the window).
set(BUMPSHOW_SHADERS picture scaled_main full_screen_triangle crt_common crt_across crt_cells
  crt_blur crt_down)
set(BUMPSHOW_SHADER_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform/image/shaders)

# out: the text of shader `name`.
function(bumpshow_read_shader name out)
  set(file ${BUMPSHOW_SHADER_DIR}/${name}.glsl)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} text)
  string(REGEX REPLACE "\n[ ]*//[^\n]*" "" text "\n${text}")
  string(REGEX REPLACE "\n[ ]+" "\n" text "${text}")
  string(REGEX REPLACE "\n\n+" "\n" text "${text}")
  string(REGEX REPLACE "^\n+" "" text "${text}")
  if(text MATCHES "`|\\$\\{|\\)glsl\"")
    message(FATAL_ERROR "${file}: a shader may not hold ` or \${ or )glsl\"")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# out: name in camel case (crt_down: crtDown).
function(bumpshow_camel_case name out)
  string(REPLACE "_" ";" words "${name}")
  set(camel "")
  foreach(word IN LISTS words)
    if(camel STREQUAL "")
      set(camel ${word})
    else()
      string(SUBSTRING ${word} 0 1 first)
      string(SUBSTRING ${word} 1 -1 rest)
      string(TOUPPER ${first} first)
      string(APPEND camel ${first}${rest})
    endif()
  endforeach()
  set(${out} ${camel} PARENT_SCOPE)
endfunction()

# The longest radius of the glow's kernels that the shaders take, as
# crt_common.glsl declares it: the hosts pad the kernels to it.
function(bumpshow_crt_most_radius out)
  bumpshow_read_shader(crt_common text)
  if(NOT text MATCHES "const int kMostRadius = ([0-9]+);")
    message(FATAL_ERROR "crt_common.glsl declares no kMostRadius")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# Writes `script` with, before it, the shaders as kGlsl.NAME (in camel case)
# and kGlsl.crtMostRadius.
function(bumpshow_shaders_before_script script out)
  bumpshow_crt_most_radius(radius)
  set(js "'use strict';\n// The shaders (made by the build).\nconst kGlsl = {\n  crtMostRadius: ${radius},\n")
  foreach(name IN LISTS BUMPSHOW_SHADERS)
    bumpshow_read_shader(${name} text)
    bumpshow_camel_case(${name} key)
    string(APPEND js "  ${key}: `${text}`,\n")
  endforeach()
  string(APPEND js "};\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  file(READ ${script} body)
  string(REGEX REPLACE "^'use strict';\n" "" body "${body}")
  file(CONFIGURE OUTPUT ${out} CONTENT "${js}${body}" @ONLY)
endfunction()

# Writes a C++ source defining machine::shaders::kNAME (in camel case, first
# letter capital) for each shader, and kCrtMostRadius, as shaders.h declares
# them.
function(bumpshow_shaders_source out)
  bumpshow_crt_most_radius(radius)
  set(cpp "// The shaders (made by the build).\n#include \"shaders.h\"\n\nnamespace machine::shaders {\nconst int kCrtMostRadius = ${radius};\n")
  foreach(name IN LISTS BUMPSHOW_SHADERS)
    bumpshow_read_shader(${name} text)
    bumpshow_camel_case(${name} key)
    string(SUBSTRING ${key} 0 1 first)
    string(SUBSTRING ${key} 1 -1 rest)
    string(TOUPPER ${first} first)
    string(APPEND cpp "const char* const k${first}${rest} = R\"glsl(${text})glsl\";\n")
  endforeach()
  string(APPEND cpp "}  // namespace machine::shaders\n")
  file(CONFIGURE OUTPUT ${out} CONTENT "${cpp}" @ONLY)
endfunction()
