# CPack reads this at the start of each generator's run. The Debian packages'
# Depends are worked out by dpkg-shlibdeps (dpkg-dev) from what file says of
# each program: without either the packages would declare no dependencies,
# so the run stops here.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(missing)
  foreach(tool dpkg-shlibdeps file)
    find_program(tool_path_${tool} ${tool})
    if(NOT tool_path_${tool})
      list(APPEND missing ${tool})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing " and " missing)
    message(FATAL_ERROR "cpack: ${missing} not found: the packages' dependencies cannot be "
                        "worked out (scripts/setup --package installs dpkg-dev and file)")
  endif()
endif()
