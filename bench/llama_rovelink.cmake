# A process that makes one RovCheckData call, loading the library as the
# program does: for the key-tool figures and the Windows checks.
add_executable(llama_rovelink ${CMAKE_SOURCE_DIR}/bench/llama_rovelink.cpp)
target_link_libraries(llama_rovelink PRIVATE zev_so)
set_target_properties(llama_rovelink PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
if(WIN32)
  # Run under Wine beside the library alone: its runtime inside.
  target_link_options(llama_rovelink PRIVATE -static)
endif()
