# One static library per module. Sources are picked up from the module folder
# (and the per-OS subfolder), so adding a file needs no edit here.
function(brevinor_module target dir)
  cmake_parse_arguments(M "" "" "PUBLIC_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(EXISTS ${dir}/linux)
    file(GLOB os_srcs CONFIGURE_DEPENDS ${dir}/linux/*.cpp ${dir}/linux/*.h)
    list(APPEND srcs ${os_srcs})
  endif()
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_PUBLIC_LIBS})
  else()
    # Nothing but headers (yet): an interface library keeps the dependants linking.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_PUBLIC_LIBS})
  endif()
endfunction()

# One test executable per module, registered with CTest. Tests run headless
# and with their own HOME / XDG folders so nothing touches the user's files.
function(brevinor_test_module name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  if(NOT srcs)
    return()
  endif()
  set(target brevinor_${name}_tests)
  add_executable(${target} ${srcs} ${CMAKE_CURRENT_SOURCE_DIR}/support/test_env.cpp)
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads Qt5::Core)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE
    BREVINOR_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  add_test(NAME ${name} COMMAND ${target})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 900)
endfunction()
