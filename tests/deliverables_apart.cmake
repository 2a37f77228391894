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
  "vov::io::_input_driver::get_schema() const"
  "vov::io::_output_driver::get_schema() const"
  "vov::io::vav_output::_vav_output_factory::get_schema() const")
# Members only the plug-in's library may define.
set(plugin_only
  "vov::configuration::_config_param::set("
  "vov::configuration::_config_node::parse_cmdline("
  "vov::configuration::_configuration::parse_cmdline("
  "vov::common_driver::_common_subdriver::aliases"
  "vov::io::_input_factories::register_formats("
  "vov::io::_output_driver::_output_driver(vov::configuration::_config_node&)"
  "vov::io::vav_output::_vav_output_factory::register_parameters(")

defined_symbols(${EDITOR} editor)
defined_symbols(${PLUGIN} plugin)

# check_owned(<symbols> <owner> <owner's> <other> <other's> <faults>): each
# symbol of the list <symbols> is defined in the <owner> symbols and not in
# the <other> ones; what is amiss is appended to the list <faults>.
function(check_owned own_symbols owner owner_name other other_name out)
  set(found "${${out}}")
  foreach(symbol ${${own_symbols}})
    string(FIND "${${owner}}" "${symbol}" in_owner)
    string(FIND "${${other}}" "${symbol}" in_other)
    if(in_owner EQUAL -1)
      string(APPEND found "\n  the ${owner_name} library lacks ${symbol}")
    endif()
    if(NOT in_other EQUAL -1)
      string(APPEND found "\n  the ${other_name} library carries the ${owner_name} ${symbol}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(faults "")
check_owned(editor_only editor "editor's" plugin "plug-in's" faults)
check_owned(plugin_only plugin "plug-in's" editor "editor's" faults)
if(faults)
  message(FATAL_ERROR "Deliverables share classes:${faults}")
endif()
message(STATUS "Each library holds its own option classes and driver front ends only")
