# Run by ctest (plugin.deliverables_apart): the symbols each static library
# defines show that the editor's library (EDITOR) holds the editor's option
# classes and driver front ends and none of the plug-in's, and the plug-in's
# library (PLUGIN) the reverse. NM is the toolchain's nm.

function(defined_symbols archive out)
  execute_process(COMMAND ${NM} -C --defined-only ${archive}
                  OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${archive}: ${errors}")
  endif()
  set(${out} "${symbols}" PARENT_SCOPE)
endfunction()

# Members only the editor's library may define.
set(editor_only
  "vov::configuration::_config_params::set_string("
  "vov::configuration::_config_node::register_string("
  "vov::common_driver::_common_pool::subdriver_conflicts("
  "vov::io::_input_driver::get_schema() const"
  "vov::io::_output_driver::get_schema() const"
  "vov::io::vav_output::_vav_output_factory::get_schema() const")
# Members only the plug-in's library may define.
set(plugin_only
  "vov::configuration::_config_param::set("
  "vov::configuration::_config_node::parse_cmdline("
  "vov::configuration::_configuration::parse_cmdline("
  "vov::io::_input_factories::register_formats("
  "vov::io::_output_driver::_output_driver(vov::configuration::_config_node&)"
  "vov::io::vav_output::_vav_output_factory::register_parameters(")

defined_symbols(${EDITOR} editor)
defined_symbols(${PLUGIN} plugin)

set(faults "")
foreach(symbol ${editor_only})
  string(FIND "${editor}" "${symbol}" in_editor)
  string(FIND "${plugin}" "${symbol}" in_plugin)
  if(in_editor EQUAL -1)
    string(APPEND faults "\n  the editor's library lacks ${symbol}")
  endif()
  if(NOT in_plugin EQUAL -1)
    string(APPEND faults "\n  the plug-in's library carries the editor's ${symbol}")
  endif()
endforeach()
foreach(symbol ${plugin_only})
  string(FIND "${plugin}" "${symbol}" in_plugin)
  string(FIND "${editor}" "${symbol}" in_editor)
  if(in_plugin EQUAL -1)
    string(APPEND faults "\n  the plug-in's library lacks ${symbol}")
  endif()
  if(NOT in_editor EQUAL -1)
    string(APPEND faults "\n  the editor's library carries the plug-in's ${symbol}")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "Deliverables share classes:${faults}")
endif()
message(STATUS "Each library holds its own option classes and driver front ends only")
