# CPack runs this on the package's files before it packs them: the programs
# go to games/, as Debian installs its games (the data folder is still
# ../share/bumpshow from there), stripped as dh_strip strips them, without
# the .comment and .note sections.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(MAKE_DIRECTORY ${root}/games)
foreach(program ${CPACK_BUMPSHOW_PROGRAMS})
  set(path ${root}/games/${program})
  if(NOT CPACK_BUMPSHOW_BINDIR STREQUAL "games")
    file(RENAME ${root}/${CPACK_BUMPSHOW_BINDIR}/${program} ${path})
  endif()
  execute_process(
    COMMAND ${CPACK_BUMPSHOW_STRIP} --remove-section=.comment --remove-section=.note ${path}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot strip ${path}")
  endif()
endforeach()
file(GLOB left ${root}/${CPACK_BUMPSHOW_BINDIR}/*)
if(NOT left)
  file(REMOVE_RECURSE ${root}/${CPACK_BUMPSHOW_BINDIR})
endif()
