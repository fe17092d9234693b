# Install rules: the programs into bin/, and quillview's desktop entry where desktops
# look for applications.
include(GNUInstallDirs)
foreach(t quillscrub quillscan quillverify quillview)
  if(TARGET ${t})
    install(TARGETS ${t} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
if(TARGET quillview)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/src/quillview/quillview.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
