# A tool of this project built for the build machine, when the build itself is for another one
# (the browser): configured and built with the machine's own compiler in a folder of its own.
include(ExternalProject)

# Adds the target NAME that builds TOOL (a target of this project) in BINARY_DIR, where it lands
# as BINARY_DIR/PATH.
function(add_host_tool name tool binary_dir path)
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${binary_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DGAMES_WITH_SDL=OFF -DGAMES_BUILD_TESTS=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${binary_dir} --target ${tool}
    BUILD_BYPRODUCTS ${binary_dir}/${path}
    INSTALL_COMMAND "")
endfunction()
