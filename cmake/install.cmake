# make install and make package: the program, the tools, the man page, the desktop entry and the
# icon, and the Debian package CPack makes of them.
include(GNUInstallDirs)

# Files go in as plain copies: the program's data archive sits after its ELF image, and a strip or
# an RPATH edit on install would lose it.
install(PROGRAMS $<TARGET_FILE:zephyra> DESTINATION ${CMAKE_INSTALL_BINDIR})

# Every executable under tools/, named zephyra-TOOL on the PATH: names like "forge" belong to no
# one, and another package may already own them.
get_property(zephyra_tool_dirs DIRECTORY ${PROJECT_SOURCE_DIR}/tools PROPERTY SUBDIRECTORIES)
foreach(dir ${zephyra_tool_dirs})
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME zephyra-${target})
    endif()
  endforeach()
endforeach()

# The man page, compressed as Debian keeps them (-n: no time stamp, so builds give the same bytes).
set(zephyra_packaging ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/zephyra.1 ${zephyra_packaging}/zephyra.1 @ONLY)
add_custom_command(OUTPUT ${zephyra_packaging}/zephyra.1.gz
  COMMAND gzip -9 -n -f -k ${zephyra_packaging}/zephyra.1
  DEPENDS ${zephyra_packaging}/zephyra.1
  COMMENT "gzip: zephyra.1")

# The icon, drawn from the demo's own palette and font by a small program of ours.
add_executable(make_icon ${PROJECT_SOURCE_DIR}/packaging/make_icon.cpp)
target_link_libraries(make_icon PRIVATE zephyra_demo)
set(zephyra_icon_sizes 48 128 256)
set(zephyra_icons)
foreach(size ${zephyra_icon_sizes})
  set(icon ${zephyra_packaging}/icons/${size}/zephyra.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${zephyra_packaging}/icons/${size}
    COMMAND make_icon ${icon} ${size}
    DEPENDS make_icon
    COMMENT "make_icon: ${size}x${size}")
  list(APPEND zephyra_icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(zephyra_packaging ALL DEPENDS ${zephyra_packaging}/zephyra.1.gz ${zephyra_icons})

# make preview's contact sheet (scripts/preview.sh takes the shots).
add_executable(make_sheet ${PROJECT_SOURCE_DIR}/packaging/make_sheet.cpp)
target_link_libraries(make_sheet PRIVATE zephyra_platform)
set_target_properties(make_sheet PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

install(FILES ${zephyra_packaging}/zephyra.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zephyra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zephyra)
set(CPACK_PACKAGE_VENDOR "Cold Harbor")
set(CPACK_PACKAGE_CONTACT "The Zephyra developers <zephyra@coldharbor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time demo from 1996, re-created for today's machines")
set(CPACK_PACKAGE_DESCRIPTION "Zephyra is a real-time demo made for the Q7 party in 1996 on a 486 PC with a
Gravis UltraSound: start-up checks in the text console, a mouse-driven
resolution menu, then seven 3D scenes to tracker music. This is its
re-creation: an SDL2 desktop program and a deterministic headless mode that
renders the same frames and sound for tests, screenshots and video.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the executables link (SDL2, libpng) become the package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# --video runs ffmpeg when it is there; nothing else needs it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
set(CPACK_STRIP_FILES OFF)
include(CPack)
