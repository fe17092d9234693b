# Install rules: each program with its manual page and bash completion, quillview's
# desktop entry and icon, the README and the licence notice. Component cli holds the
# command-line tools, component gui quillview; cmake/Package.cmake makes one Debian
# package of each.
include(GNUInstallDirs)

set(QUILL_DIST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/dist)
set(QUILL_DIST_OUT ${CMAKE_CURRENT_BINARY_DIR}/dist)
find_program(QUILL_GZIP gzip REQUIRED)
set(QUILL_CLI_PROGRAMS quillscrub quillscan quillverify quillrepair quillexport)
set(QUILL_ICON_SIZES 16 22 24 32 48 64 128 256 512)

# Generated files to build with the programs (compressed pages, rendered icons).
set_property(GLOBAL PROPERTY QUILL_DIST_FILES "")

# Compresses SRC into OUT the way Debian wants it: gzip -9n, no name and no time stamp,
# so the same source gives the same bytes.
function(quill_gzip src out)
  add_custom_command(OUTPUT ${out}
    COMMAND ${QUILL_GZIP} -9nc ${src} > ${out}
    DEPENDS ${src} VERBATIM)
  set_property(GLOBAL APPEND PROPERTY QUILL_DIST_FILES ${out})
endfunction()

# Installs program NAME into component COMP with its page and its completion (the one
# completion file serves every program, under each program's name).
function(quill_install_program name comp)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${comp})
  # The compilers' notes in .comment serve no one at run time (Debian strips them too).
  install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\"
                COMMAND_ERROR_IS_FATAL ANY)" COMPONENT ${comp})
  set(page ${QUILL_DIST_OUT}/man/${name}.1.gz)
  quill_gzip(${QUILL_DIST_DIR}/man/${name}.1 ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${comp})
  install(FILES ${QUILL_DIST_DIR}/completion/quillmap
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME ${name} COMPONENT ${comp})
endfunction()

# Installs the README (cli only), the changelog and the copyright file into the
# documentation folder of package PACKAGE, component COMP.
function(quill_install_docs package comp)
  set(docdir ${CMAKE_INSTALL_DATADIR}/doc/${package})
  install(FILES ${QUILL_DIST_DIR}/deb/copyright DESTINATION ${docdir} COMPONENT ${comp})
  install(FILES ${QUILL_DIST_OUT}/changelog.gz DESTINATION ${docdir} COMPONENT ${comp})
  if(comp STREQUAL "cli")
    install(FILES ${QUILL_DIST_OUT}/README.md.gz DESTINATION ${docdir} COMPONENT ${comp})
  endif()
endfunction()

# Renders the icon at every size of the hicolor theme and installs those and the SVG.
function(quill_install_icon name comp)
  find_program(QUILL_RSVG_CONVERT rsvg-convert REQUIRED)
  set(svg ${QUILL_DIST_DIR}/icon/${name}.svg)
  foreach(size ${QUILL_ICON_SIZES})
    set(png ${QUILL_DIST_OUT}/icon/${size}/${name}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILL_DIST_OUT}/icon/${size}
      COMMAND ${QUILL_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
      DEPENDS ${svg} VERBATIM)
    set_property(GLOBAL APPEND PROPERTY QUILL_DIST_FILES ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT ${comp})
  endforeach()
  install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          COMPONENT ${comp})
endfunction()

file(MAKE_DIRECTORY ${QUILL_DIST_OUT}/man)
quill_gzip(${CMAKE_CURRENT_SOURCE_DIR}/README.md ${QUILL_DIST_OUT}/README.md.gz)
quill_gzip(${QUILL_DIST_DIR}/deb/changelog ${QUILL_DIST_OUT}/changelog.gz)

foreach(program ${QUILL_CLI_PROGRAMS})
  quill_install_program(${program} cli)
endforeach()
quill_install_docs(quillmap cli)

if(TARGET quillview)
  quill_install_program(quillview gui)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/apps/quillview/quillview.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT gui)
  quill_install_icon(quillview gui)
  quill_install_docs(quillmap-gui gui)
endif()

get_property(quill_dist_files GLOBAL PROPERTY QUILL_DIST_FILES)
add_custom_target(quill_dist ALL DEPENDS ${quill_dist_files})

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
