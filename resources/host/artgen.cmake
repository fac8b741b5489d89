# The art generator built for the build machine, for a cross build (Windows, the web) whose own programs cannot
# run here: vellomar_add_host_artgen() adds the target artgen_host and sets VELLOMAR_HOST_ARTGEN to the program.
include(ExternalProject)
function(vellomar_add_host_artgen)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/artgen)
  # The build's compiler cache, where it has one, serves the generator's build too.
  set(launcher)
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  ExternalProject_Add(artgen_host
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/resources/host
    BINARY_DIR ${dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release ${launcher}
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${dir}/artgen
    # Its own build decides what is out of date, so that a change to the generator draws the art again.
    BUILD_ALWAYS ON
  )
  set(VELLOMAR_HOST_ARTGEN ${dir}/artgen PARENT_SCOPE)
endfunction()
