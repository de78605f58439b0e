# Runs Ardour's VST3 scanner (SCANNER) on BUNDLE with a private HOME and checks that it
# loaded the module, saw both classes and indexed the effect.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(scanner_dir ${SCANNER} DIRECTORY)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK} XDG_CACHE_HOME=${WORK}/cache XDG_CONFIG_HOME=${WORK}/config
          LD_LIBRARY_PATH=${scanner_dir} ${SCANNER} -v -f ${BUNDLE}
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc TIMEOUT 120)
file(REMOVE_RECURSE ${WORK})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scanner failed (${rc}):\n${out}")
endif()
foreach(expected
    "FactoryInfo: 'Pelmor'"
    "Class count: 2"
    "Class: 0 'Brimlark' 'Audio Module Class'"
    "non-effect class: Component Controller Class"
    "uid=\"43676AEFBB814CD68B399AC3BF5DB320\" name=\"Brimlark\" vendor=\"Pelmor\" category=\"Fx\\|Reverb\" version=\"0.1.0.0\""
    "n_inputs=\"2\" n_outputs=\"2\""
    "Found Plugin: Brimlark")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "scanner output lacks ${expected}:\n${out}")
  endif()
endforeach()
