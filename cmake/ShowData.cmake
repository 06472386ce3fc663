# The show's data: the files of its data folder, made into the run folder by
# the build. The rule that makes one declares it with
# add_show_data(TARGET FILE...): the target show_data then makes it, as
# scripts/show, scripts/web and the Windows tests build the data, and dist/
# installs it into the data folder.
add_custom_target(show_data)
function(add_show_data target)
  add_dependencies(show_data ${target})
  set_property(GLOBAL APPEND PROPERTY BUMPSHOW_SHOW_DATA ${ARGN})
endfunction()
