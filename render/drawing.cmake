# The turn's drawing: the figure, the scene, the animated turn and the frame-rate box, drawn through the Surface interface. The same
# source files on every platform; each platform adds its surface (makeSurface) and its pictures (loadArt).
add_library(vellomar_render STATIC
  ${CMAKE_CURRENT_LIST_DIR}/figure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fps.cpp
)
target_link_libraries(vellomar_render PUBLIC vellomar_climbing vellomar_maths)
