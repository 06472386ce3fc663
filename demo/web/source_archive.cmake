# cmake -DROOT=DIR -DOUT=FILE.tgz -P source_archive.cmake: the source of the
# build for the page's link to it. In a git checkout the committed tree (git
# archive); elsewhere the files as they are, without build folders. OUT is
# replaced only when its bytes change.
find_package(Git QUIET)
set(made "${OUT}.tmp")
if(GIT_FOUND AND EXISTS "${ROOT}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${ROOT}" archive --format=tar.gz
    --prefix=bumpshow/ -o "${made}" HEAD RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "git archive failed in ${ROOT}")
  endif()
else()
  file(GLOB entries RELATIVE "${ROOT}" "${ROOT}/*" "${ROOT}/.c*")
  list(FILTER entries EXCLUDE REGEX "^(build.*|\\.cache)$")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar czf "${made}" --mtime=1970-01-01 -- ${entries}
    WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot archive ${ROOT}")
  endif()
endif()
file(COPY_FILE "${made}" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${made}")
