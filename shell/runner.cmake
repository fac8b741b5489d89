# The headless runner, the trace and the command line: plain C++ over the simulation, built for every platform.
# Each platform hands the runner its own settings store as a RouteSource, and adds its file operations
# (shell/platformio.h).
add_library(vellomar_runner STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cmdline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headless.cpp
)
target_link_libraries(vellomar_runner PUBLIC vellomar_climbing)
