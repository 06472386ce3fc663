# The hardening Debian builds its packages with, as an interface target:
# stack protector, _FORTIFY_SOURCE=2 in optimised builds, position-independent
# executables, and on ELF targets symbols bound at start and made read-only.
#
# Defines bumpshow_hardening.
include_guard(GLOBAL)

add_library(bumpshow_hardening INTERFACE)
# The link needs the flag too: MinGW takes the checks from libssp.
target_compile_options(bumpshow_hardening INTERFACE -fstack-protector-strong)
target_link_options(bumpshow_hardening INTERFACE -fstack-protector-strong)
# The checked string and memory functions need the optimiser; with
# AddressSanitizer they would stand in front of its own checks.
if(NOT BUMPSHOW_SANITIZE)
  target_compile_definitions(bumpshow_hardening INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  target_compile_options(bumpshow_hardening INTERFACE -fPIE)
  target_link_options(bumpshow_hardening INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-pie> -Wl,-z,relro -Wl,-z,now)
endif()
