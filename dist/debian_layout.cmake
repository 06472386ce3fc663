# CPack runs this on the packages' files before it packs them: the programs
# go to games/, as Debian installs its games (the data folder is still
# ../share/bumpshow from there), stripped as dh_strip strips them, without
# the .comment and .note sections. Each package's files are in a folder of
# their own under the temporary installation.
file(GLOB roots LIST_DIRECTORIES true
  ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*${CPACK_PACKAGING_INSTALL_PREFIX})
foreach(root ${roots})
  foreach(program ${CPACK_BUMPSHOW_PROGRAMS})
    set(installed ${root}/${CPACK_BUMPSHOW_BINDIR}/${program})
    set(path ${root}/games/${program})
    if(NOT EXISTS ${installed} AND NOT EXISTS ${path})
      continue()
    endif()
    if(NOT CPACK_BUMPSHOW_BINDIR STREQUAL "games")
      file(MAKE_DIRECTORY ${root}/games)
      file(RENAME ${installed} ${path})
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
endforeach()

# The lintian overrides (dist/lintian-overrides) answer only false positives
# of its spelling check, "spelling-error-in-binary WORD CORRECTION", which
# depend on how the compiler stored the programs' strings: when no program of
# the package holds any WORD, the overrides would be unused ones, and go.
foreach(root ${roots})
  file(GLOB overrides ${root}/share/lintian/overrides/*)
  file(GLOB programs ${root}/games/*)
  foreach(override ${overrides})
    file(STRINGS ${override} lines REGEX "spelling-error-in-binary ")
    set(kept)
    foreach(line ${lines})
      string(REGEX REPLACE ".*spelling-error-in-binary ([^ ]+) .*" "\\1" word "${line}")
      foreach(program ${programs})
        file(STRINGS ${program} hits REGEX "(^|[^A-Za-z])${word}([^A-Za-z]|$)")
        if(hits)
          set(kept ${override})
        endif()
      endforeach()
    endforeach()
    if(NOT kept)
      file(REMOVE ${override})
    endif()
  endforeach()
  file(GLOB left ${root}/share/lintian/overrides/*)
  if(overrides AND NOT left)
    file(REMOVE_RECURSE ${root}/share/lintian)
  endif()
endforeach()
