# The program reads its interface translations from languages/ beside its
# executable. brevinor_ship_languages(target) keeps a copy of the source tree's
# languages/ there, renewed whenever a file in it changes.
file(GLOB BREVINOR_LANGUAGE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/languages/*)

function(brevinor_ship_languages target)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_languages.stamp)
  # The folder is named without a generator expression on the target, which
  # would make the copy depend on the target it is a dependency of.
  get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    get_target_property(dir ${target} BINARY_DIR)
  endif()
  set(dest ${dir}/languages)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${dest}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/languages ${dest}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${BREVINOR_LANGUAGE_FILES}
    COMMENT "Copying the translations beside ${target}"
    VERBATIM)
  add_custom_target(${target}_languages DEPENDS ${stamp})
  add_dependencies(${target} ${target}_languages)
endfunction()
