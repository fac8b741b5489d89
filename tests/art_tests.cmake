# The art: every picture is compiled in with its size and shape, and the generator draws the same bytes on
# every run.
if(TARGET vellomar_art)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui)

  add_executable(art_tests test_art.cpp)
  target_link_libraries(art_tests PRIVATE vellomar_art Qt6::Gui GTest::gtest)
  target_compile_definitions(art_tests PRIVATE VELLOMAR_ARTGEN="$<TARGET_FILE:artgen>")
  add_dependencies(art_tests artgen)
  gtest_discover_tests(art_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

  # A program that links the art library but calls none of its functions still finds the pictures: the
  # resources register themselves, with no Q_INIT_RESOURCE anywhere.
  add_executable(art_link_tests test_art_link.cpp)
  target_link_libraries(art_link_tests PRIVATE vellomar_art Qt6::Gui GTest::gtest_main)
  gtest_discover_tests(art_link_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
