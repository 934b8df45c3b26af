# One static library per module. Sources are picked up from the module folder
# (and the per-OS subfolder, or every subfolder with RECURSE), so adding a file
# needs no edit here.
function(brevinor_module target dir)
  cmake_parse_arguments(M "RECURSE;AUTOMOC" "" "PUBLIC_LIBS;EXCLUDE" ${ARGN})
  if(M_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  endif()
  if(EXISTS ${dir}/linux)
    file(GLOB os_srcs CONFIGURE_DEPENDS ${dir}/linux/*.cpp ${dir}/linux/*.h)
    list(APPEND srcs ${os_srcs})
  endif()
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  foreach(x ${M_EXCLUDE})
    list(REMOVE_ITEM srcs ${dir}/${x})
  endforeach()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    if(M_AUTOMOC)
      # Qt classes with signals and slots; a .qrc the module adds is compiled in.
      set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_PUBLIC_LIBS})
  else()
    # Nothing but headers (yet): an interface library keeps the dependants linking.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_PUBLIC_LIBS})
  endif()
endfunction()

# The tests' leak suppressions, for their environment under the sanitizers,
# which cut their options at blanks: the path is quoted, as a checkout's path
# may hold blanks.
set(BREVINOR_LSAN_OPTIONS "LSAN_OPTIONS=suppressions=\"${PROJECT_SOURCE_DIR}/tests/support/lsan.supp\"")

# One test executable per module, registered with CTest. Tests run headless
# and with their own HOME / XDG folders so nothing touches the user's files.
function(brevinor_test_module name)
  cmake_parse_arguments(T "GUI" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  if(NOT srcs)
    return()
  endif()
  set(target brevinor_${name}_tests)
  add_executable(${target} ${srcs} ${CMAKE_CURRENT_SOURCE_DIR}/support/test_env.cpp)
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads Qt5::Core)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(T_GUI)
    # Widget tests: the shared test main creates a QApplication instead.
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/launcher_entry_recorder.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/support/launcher_entry_recorder.h)
    target_link_libraries(${target} PRIVATE Qt5::Widgets Qt5::Test Qt5::DBus)
    target_compile_definitions(${target} PRIVATE BREVINOR_TEST_GUI=1)
    # QTest's waiting and checking macros, made to fail the GoogleTest test.
    target_compile_options(${target} PRIVATE
      -include ${CMAKE_CURRENT_SOURCE_DIR}/support/qtest_gtest.h)
  endif()
  target_compile_definitions(${target} PRIVATE
    BREVINOR_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  add_test(NAME ${name} COMMAND ${target})
  set(test_env "QT_QPA_PLATFORM=offscreen")
  if(ASAN)
    list(APPEND test_env "${BREVINOR_LSAN_OPTIONS}")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${test_env}" TIMEOUT 900)
endfunction()
