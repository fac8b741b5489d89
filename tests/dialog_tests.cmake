# The configuration dialog, exercised with Qt Test on the offscreen platform.
if(TARGET vellomar_dialog)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  add_executable(dialog_tests test_dialog.cpp)
  set_target_properties(dialog_tests PROPERTIES AUTOMOC ON)
  target_link_libraries(dialog_tests PRIVATE vellomar_dialog Qt6::Test)
  target_compile_definitions(dialog_tests PRIVATE
    VELLOMAR_CONTACT="${VELLOMAR_CONTACT}"
    VELLOMAR_ABOUT_VERSION="${VELLOMAR_SHORT_VERSION}"
  )
  add_test(NAME dialog_tests COMMAND dialog_tests)
  set_tests_properties(dialog_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endif()
