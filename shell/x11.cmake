# Drawing into other programs' X11 windows (--window-id, --root), the install, and the tests on an X server.
include(GNUInstallDirs)

target_sources(vellomar_shell PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shell/x11window.cpp)

# The program, where users find it and where XScreenSaver looks for its hacks.
install(TARGETS vellomar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vellomar RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/vellomar.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/vellomar.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/vellomar.6
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

if(VELLOMAR_TESTS)
  add_executable(x11_probe ${CMAKE_CURRENT_SOURCE_DIR}/tests/x11_probe.cpp)
  target_link_libraries(x11_probe PRIVATE PkgConfig::XCB)
  # Each group runs on an X server of its own. The latency check runs alone so that other tests do not
  # take the processor from it.
  foreach(group window fullscreen latency embedded root errors)
    add_test(NAME x11_${group}
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/x11_test.sh $<TARGET_FILE:vellomar> $<TARGET_FILE:x11_probe> ${group})
    set_tests_properties(x11_${group} PROPERTIES TIMEOUT 60)
  endforeach()
  set_tests_properties(x11_latency PROPERTIES RUN_SERIAL TRUE)
  # The install, staged as a package would stage it.
  add_test(NAME x11_install COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/x11_install.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(x11_install PROPERTIES TIMEOUT 60)
endif()
