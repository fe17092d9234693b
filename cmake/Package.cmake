# The Debian packages that scripts/package.sh makes with CPack: quillmap (the
# command-line tools) and, when quillview is built, quillmap-gui (the window, apart so
# that a server installs no Qt). Depends come from the libraries the programs link
# (dpkg-shlibdeps); quillmap-gui adds the Qt platform plugins, which Qt loads at run
# time and no link shows, and quillmap itself for the shared documentation and tools.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmap)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT
    "Seed c074b604 maintainers <maintainers@users.noreply.c-seed-c074b604.example>")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME quillmap)
# No program runs db5.3_dump or db5.3_load; quillscrub's input and output are theirs.
set(CPACK_DEBIAN_CLI_PACKAGE_SUGGESTS db5.3-util)
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "tools for map tile caches kept in Berkeley DB files
quillmap looks after map tile caches whose tiles are stored in Berkeley DB
files:
 - quillverify verifies the tile files of a cache with Berkeley DB and
   records the outcomes in a verification database (SQLite);
 - quillscan lists the files of a cache with their recorded state and totals;
 - quillrepair repairs the damaged tile files of a cache in place, keeping
   the records that pass the checks and the originals as .bad files;
 - quillexport exports a cache, or part of it, to an MBTiles file or a
   folder of z/x/y files that other map software reads;
 - quillscrub cleans a hexadecimal dump of a tile database, dropping the
   records that fail the tile record checks.
The window, quillview, is in the package quillmap-gui.")

if(TARGET quillview)
  list(APPEND CPACK_COMPONENTS_ALL gui)
  set(CPACK_DEBIAN_GUI_PACKAGE_NAME quillmap-gui)
  set(CPACK_DEBIAN_GUI_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_COMPONENT_GUI_DEPENDS cli)
  set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS qt6-qpa-plugins)
  # "Open containing folder" asks the desktop through xdg-open.
  set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS xdg-utils)
  set(CPACK_COMPONENT_GUI_DESCRIPTION
      "desktop inspector of map tile caches kept in Berkeley DB files
quillview walks a cache folder, looks every tile file up in the verification
database that quillverify fills, and lists every file with its state, size
and verification time in a sortable list coloured by state, with running
totals in the status bar. From the window it verifies and repairs the
selected files, as quillverify and quillrepair do.")
endif()

include(CPack)
