# CPack runs this on the packages it made: each must depend on the libraries
# its programs link, the C library at least, else it is removed and the run
# fails.
foreach(package ${CPACK_PACKAGE_FILES})
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  execute_process(COMMAND dpkg-deb --field ${package} Depends
    OUTPUT_VARIABLE depends RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT ", ${depends}," MATCHES ", libc6[ ,]")
    file(REMOVE ${package})
    get_filename_component(name ${package} NAME)
    message(FATAL_ERROR "cpack: ${name} does not depend on the libraries its programs link "
                        "(Depends: ${depends})")
  endif()
endforeach()
