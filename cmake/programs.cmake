# How the shipped programs are linked. A book must run on any Linux machine
# with nothing installed: the C++ run-time, libgcc and terminfo go into the
# program and only the C library stays shared. A Windows book is linked
# wholly static: it then needs only KERNEL32.dll and msvcrt.dll (and a
# book the print spooler's WINSPOOL.DRV, octavo-bind.exe SHELL32.dll), which
# every Windows has (the C++ run-time, libgcc and winpthread are inside). (A wholly static program
# would also carry the C library's locale and name-service machinery and
# grow past the size a book may have.)

# Links `target` the way a shipped program is linked.
function(octavo_program target)
  target_compile_definitions(${target} PRIVATE OCTAVO_VERSION="${PROJECT_VERSION}")
  if(OCTAVO_STATIC AND WIN32)
    target_link_options(${target} PRIVATE -static -Wl,--gc-sections)
  elseif(OCTAVO_STATIC)
    # The archives' unused functions stay out: a smaller book starts with
    # fewer pages to map.
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -Wl,--gc-sections)
  endif()
endfunction()

# The terminfo library for the terminal back-end, after find_package(Curses):
# ncurses' terminal descriptions, without its screen layer (the back-end
# draws and reads keys itself); the static archive in a static build. Its
# compiled-in terminfo search path is the building system's (on Debian
# /etc/terminfo, /lib/terminfo and /usr/share/terminfo); TERMINFO,
# TERMINFO_DIRS and ~/.terminfo are read as ever.
function(octavo_terminfo_libraries out)
  if(OCTAVO_STATIC)
    find_library(OCTAVO_TINFO_ARCHIVE NAMES libtinfo.a REQUIRED)
    set(${out} ${OCTAVO_TINFO_ARCHIVE} PARENT_SCOPE)
  else()
    find_library(OCTAVO_TINFO_LIBRARY NAMES tinfow tinfo REQUIRED)
    set(${out} ${OCTAVO_TINFO_LIBRARY} PARENT_SCOPE)
  endif()
endfunction()
