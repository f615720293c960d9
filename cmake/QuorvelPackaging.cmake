# The Debian package: what is installed where, the icons drawn from the application's own mark,
# and CPack's DEB generator (`cpack -G DEB` in the build folder, or scripts/package.sh).
include(GNUInstallDirs)

set(QUORVEL_PACKAGE_MAINTAINER "Quorvel developers <maintainers@quorvel.invalid>" CACHE STRING
  "The maintainer named in the package and its changelog")
# The modules are private to the executable. Under the multiarch folder, as Debian keeps them, and
# not directly under lib/, where CPack would add calls of ldconfig that Debian replaced by triggers.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(QUORVEL_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/quorvel)
else()
  set(QUORVEL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/quorvel)
endif()
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)

# The executable of the build folder finds its modules beside itself; the installed one finds
# them in the private library folder. Only main.cpp, the launcher and the module folder are built
# a second time for it.
# It is a real file in bin, never a link to the private folder, since the launch-at-login entry
# names the path of the running executable with links resolved.
file(RELATIVE_PATH installed_module_folder /${CMAKE_INSTALL_BINDIR} /${QUORVEL_PRIVATE_LIBDIR})
add_executable(quorvel_installed src/main.cpp src/app/AppLauncher.cpp src/platform/ModuleFolder.cpp)
target_include_directories(quorvel_installed PRIVATE src/app src/platform)
target_compile_definitions(quorvel_installed PRIVATE
  QUORVEL_MODULE_FOLDER="${installed_module_folder}")
target_link_libraries(quorvel_installed PRIVATE quorvel_cli quorvel_warnings ${CMAKE_DL_LIBS})
set_target_properties(quorvel_installed PROPERTIES OUTPUT_NAME quorvel
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/installed)
add_dependencies(quorvel_installed quorvel-app quorvel-desktop)

install(TARGETS quorvel_installed RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# dlopen needs no execute bit, and Debian asks for none on a shared object.
install(TARGETS quorvel-app quorvel-desktop LIBRARY DESTINATION ${QUORVEL_PRIVATE_LIBDIR}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

add_subdirectory(tools/render-app-icons)

# The version and the release date reach the man page, the AppStream file and the changelog
# from the top-level CMakeLists.txt.
execute_process(COMMAND date -u -R -d "${QUORVEL_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE QUORVEL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
configure_file(${packaging}/com.quorvel.app.metainfo.xml.in
  ${generated}/com.quorvel.app.metainfo.xml @ONLY)
configure_file(${packaging}/quorvel.1.in ${generated}/quorvel.1 @ONLY)
configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)

# Debian wants the man page and the changelog compressed to the maximum, without a time stamp
# that would make two builds differ.
set(compressed "")
foreach(text quorvel.1 changelog)
  add_custom_command(OUTPUT ${generated}/${text}.gz
    COMMAND gzip -9 -n -c ${generated}/${text} > ${generated}/${text}.gz
    DEPENDS ${generated}/${text} VERBATIM)
  list(APPEND compressed ${generated}/${text}.gz)
endforeach()
add_custom_target(packaging-texts ALL DEPENDS ${compressed})

install(FILES ${packaging}/com.quorvel.app.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/com.quorvel.app.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${generated}/com.quorvel.app.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${generated}/quorvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/changelog.gz ${packaging}/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvel)
# PAM reads only /etc/pam.d, whatever the prefix.
install(FILES ${packaging}/quorvel.pam DESTINATION /etc/pam.d RENAME quorvel)
install(FILES ${packaging}/completion/quorvel.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quorvel)
install(FILES ${packaging}/completion/_quorvel
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${packaging}/completion/quorvel.fish
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
# direnv's library of `use quorvel <profile>`, which users source from their own direnvrc.
install(FILES ${packaging}/direnvrc DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel)

# A user's edits of the PAM file survive upgrades.
file(WRITE ${generated}/conffiles "/etc/pam.d/quorvel\n")

# What the package holds. CPack builds only this before it installs (scripts/package.sh builds it
# first), not the tests and benchmarks that "all" would bring.
add_custom_target(package-contents
  DEPENDS quorvel_installed quorvel-app quorvel-desktop app-icons packaging-texts)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps the .env profiles of projects in the desktop keyring")
# Debian shows the description in 80 columns, one blank added before each line.
set(CPACK_PACKAGE_DESCRIPTION
  "Quorvel keeps the .env secrets of project folders in the desktop keyring (the
Secret Service) and switches between them. Every .env and .env.<name> file of a
folder becomes a named profile whose text lives in the keyring, not on disk;
switching to a profile rewrites the project's .env atomically. A tray item and
its panel switch profiles in one click and warn when .env was edited, lacks
keys of the example file or is not ignored by git.

The command line lists a project's profiles and runs a command with a profile's
variables without touching .env. Protected profiles first ask for the login of
the user through PAM.")
set(CPACK_PACKAGE_CONTACT "${QUORVEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The symbols are drawn from the icon theme's SVG files through Qt's SVG icon engine, a plugin
# the binaries do not link; Wayland sessions need Qt's Wayland platform, else Qt runs on XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "gnome-keyring | keepassxc, git, libqt6svg6, adwaita-icon-theme, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${generated}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
