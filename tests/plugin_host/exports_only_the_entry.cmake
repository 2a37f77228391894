# Run by ctest: the dynamic symbols the plug-in module (PLUGIN) defines are
# its entry PluginMain alone. NM is the toolchain's nm.

execute_process(COMMAND ${NM} -D --defined-only ${PLUGIN}
                OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PLUGIN}: ${errors}")
endif()
string(REGEX REPLACE "[^\n]* [A-Za-z] " "" names "${symbols}")
string(STRIP "${names}" names)
if(NOT names STREQUAL "PluginMain")
  message(FATAL_ERROR "The plug-in defines more than PluginMain:\n${symbols}")
endif()
