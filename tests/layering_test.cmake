# The floors of the build: every symbol a library uses from the project is
# defined in the library itself or in a floor it stands on. A library that
# reaches up (or sideways into a floor it does not stand on) is named with
# the symbols it takes from there. Run with -DNM=<nm> -DBUILD=<build folder>.

# Each library: its archive and the floors it stands on, lowest first.
set(floors
  "platform:platform/liboctavo_platform.a:"
  "terminal:platform/liboctavo_terminal.a:platform"
  "wincon:platform/liboctavo_wincon.a:platform"
  "image:image/liboctavo_image.a:platform"
  "toolkit:toolkit/liboctavo_toolkit.a:platform"
  "view:view/liboctavo_view.a:platform,image,toolkit"
  "search:search/liboctavo_search.a:platform,image,toolkit,view"
  "navigation:navigation/liboctavo_navigation.a:platform,image,toolkit,view,search"
  "output:output/liboctavo_output.a:platform,image,toolkit,view,search"
  "launcher:launcher/liboctavo_launcher.a:platform,image,toolkit,view"
  "shell:shell/liboctavo_shell.a:platform,image,toolkit,view,search,navigation,output,launcher"
  "binder:binder/liboctavo_binder_lib.a:platform,image")

# Where each project symbol is defined (the first floor that defines it; an
# inline function may be defined in several).
set(names "")
foreach(entry ${floors})
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 archive)
  if(NOT EXISTS ${BUILD}/${archive})
    message(FATAL_ERROR "${archive} is not built")
  endif()
  list(APPEND names ${name})
  execute_process(COMMAND ${NM} -g -P --defined-only ${BUILD}/${archive}
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${archive}")
  endif()
  string(REGEX MATCHALL "\n[^ \n:]+ [A-Za-z]" defs "\n${out}")
  foreach(def ${defs})
    string(REGEX REPLACE "^\n([^ ]+) .*" "\\1" sym "${def}")
    set("in_${name}_${sym}" 1)
    list(APPEND "defined_${sym}" ${name})
  endforeach()
endforeach()

set(faults "")
foreach(entry ${floors})
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 archive)
  set(below "")
  list(LENGTH parts n)
  if(n GREATER 2)
    list(GET parts 2 below)
    string(REPLACE "," ";" below "${below}")
  endif()
  execute_process(COMMAND ${NM} -g -P --undefined-only ${BUILD}/${archive} OUTPUT_VARIABLE out ERROR_QUIET)
  string(REGEX MATCHALL "\n[^ \n:]+ U" refs "\n${out}")
  list(REMOVE_DUPLICATES refs)
  foreach(ref ${refs})
    string(REGEX REPLACE "^\n([^ ]+) U" "\\1" sym "${ref}")
    if(NOT DEFINED "defined_${sym}" OR DEFINED "in_${name}_${sym}")
      continue()  # the run-time's, or its own
    endif()
    set(found FALSE)
    foreach(floor ${below})
      if(DEFINED "in_${floor}_${sym}")
        set(found TRUE)
        break()
      endif()
    endforeach()
    if(NOT found)
      list(APPEND faults "${name} uses ${sym} from ${defined_${sym}}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults count)
  string(REPLACE ";" "\n  " listing "${faults}")
  message(FATAL_ERROR "used above their floor (${count}):\n  ${listing}")
endif()
message(STATUS "every library uses only itself and the floors below it")
