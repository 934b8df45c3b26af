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
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${root}/bin/brevinor\")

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
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${root}/share/applications/brevinor.desktop\")
")
