# cmake --install to any prefix (/usr/local, ~/.local, a staging folder):
#   <prefix>/lib/brevinor/brevinor        the program, with what it loads from its own folder:
#   <prefix>/lib/brevinor/libKestrane.so
#   <prefix>/lib/brevinor/languages/
#   <prefix>/bin/brevinor                 a relative link to the program, the command on the PATH
#   <prefix>/share/applications/brevinor.desktop
#   <prefix>/share/icons/hicolor/...      the program's icon in every drawn size
# The desktop entry's file name is the one the task-bar progress signal names
# ("application://brevinor.desktop"), so docks match the window to it. Its Exec
# line holds the program's full path under the prefix chosen at install time.
if(NOT TARGET brevinor)
  return()
endif()

set(BREVINOR_INSTALL_DIR lib/brevinor)

# Step 2 of the README's "Uninstall" removes the files a build folder's list
# names, and every install writes its own list over the one there. Over a list
# of another prefix whose files are still there, that would leave those files
# with nothing to remove them by: such an install stops before it puts
# anything in place. A list's prefix is the one its program's line is under: a
# folder that holds that prefix, or lies in it, is another prefix, while two
# spellings of one folder (through a link, say) are one. The list names files
# without DESTDIR, so a staging counts as an install into its prefix.
string(CONFIGURE [[
  set(list "@PROJECT_BINARY_DIR@/install_manifest.txt")
  if(CMAKE_INSTALL_COMPONENT)
    set(list "@PROJECT_BINARY_DIR@/install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
  endif()
  if(EXISTS "${list}")
    file(READ "${list}" listed)
    string(REPLACE "\n" ";" listed "${listed}")
    file(REAL_PATH "${CMAKE_INSTALL_PREFIX}/" prefix)
    set(own FALSE)
    foreach(f IN LISTS listed)
      if(f MATCHES "^(.*)/@BREVINOR_INSTALL_DIR@/brevinor$")
        file(REAL_PATH "${CMAKE_MATCH_1}/" listed_prefix)
        if(listed_prefix STREQUAL prefix)
          set(own TRUE)
        endif()
      endif()
    endforeach()
    foreach(f IN LISTS listed)
      if(NOT own AND (EXISTS "${f}" OR IS_SYMLINK "${f}"))
        message(FATAL_ERROR "Nothing installed into ${CMAKE_INSTALL_PREFIX}: the list of installed files in this build folder,
  ${list}
names files of an install into another prefix that are still there, such as
  ${f}
and an install writes its own list in its place, after which nothing would name those files for their removal (step 2 of \"Uninstall\" in the README).  Do one of these:
- install into ${CMAKE_INSTALL_PREFIX} from a build folder of its own;
- remove the other prefix's files with the list first:
    xargs -d '\\n' rm -f < \"${list}\"
- or move the list into the build folder of that other prefix.")
      endif()
    endforeach()
  endif()
]] brevinor_install_check @ONLY)
install(CODE "${brevinor_install_check}")

install(TARGETS brevinor RUNTIME DESTINATION ${BREVINOR_INSTALL_DIR})
if(TARGET Kestrane)
  install(TARGETS Kestrane LIBRARY DESTINATION ${BREVINOR_INSTALL_DIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/languages/ DESTINATION ${BREVINOR_INSTALL_DIR}/languages)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/hicolor/ DESTINATION share/icons/hicolor)

install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${root}/bin\")
  file(CREATE_LINK ../${BREVINOR_INSTALL_DIR}/brevinor \"\${root}/bin/brevinor\" SYMBOLIC)
  message(STATUS \"Installing: \${root}/bin/brevinor\")
  # The list names files as CMake names those it installs: without DESTDIR.
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/bin/brevinor\")

  # One quoted Exec argument: inside the quotes \\\" \\` \\$ and \\\\ take a
  # backslash, and every backslash is doubled again as the value is a string.
  set(program \"\${CMAKE_INSTALL_PREFIX}/${BREVINOR_INSTALL_DIR}/brevinor\")
  string(REPLACE \"\\\\\" \"\\\\\\\\\" program \"\${program}\")
  foreach(c \"\\\"\" \"`\" \"\\$\")
    string(REPLACE \"\${c}\" \"\\\\\${c}\" program \"\${program}\")
  endforeach()
  string(REPLACE \"\\\\\" \"\\\\\\\\\" program \"\${program}\")
  string(REPLACE \"%\" \"%%\" program \"\${program}\")
  file(WRITE \"\${root}/share/applications/brevinor.desktop\" \"[Desktop Entry]
Type=Application
Name=Brevinor
GenericName=File Hash Calculator
Comment=Calculate the cryptographic hash of a file
Exec=\\\"\${program}\\\" %f
Icon=brevinor
Terminal=false
Categories=Utility;
\")
  message(STATUS \"Installing: \${root}/share/applications/brevinor.desktop\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/share/applications/brevinor.desktop\")
")
