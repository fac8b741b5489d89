# The configuration dialog (--config): Qt widgets over the settings store.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

set(VELLOMAR_CONTACT "vellomar@orlenk.net" CACHE STRING
    "Contact address: the caption of the about box's button and the target of its mailto: link")
if(NOT VELLOMAR_CONTACT MATCHES "^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+$")
  message(FATAL_ERROR "VELLOMAR_CONTACT must be a plain e-mail address, not '${VELLOMAR_CONTACT}'")
endif()
set(VELLOMAR_SHORT_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")

add_library(vellomar_dialog STATIC
  ${CMAKE_CURRENT_LIST_DIR}/dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog.h
)
set_target_properties(vellomar_dialog PROPERTIES AUTOMOC ON)
target_link_libraries(vellomar_dialog PUBLIC vellomar_sim Qt6::Widgets)
# The saver's icon; without the art the dialog draws a simple one.
if(TARGET vellomar_art)
  target_link_libraries(vellomar_dialog PRIVATE vellomar_art)
endif()
target_compile_definitions(vellomar_dialog PRIVATE
  VELLOMAR_CONTACT="${VELLOMAR_CONTACT}"
  VELLOMAR_ABOUT_VERSION="${VELLOMAR_SHORT_VERSION}"
)
