# make install and make package: the program, the tools, the man page, the desktop entry and the
# icon, and the Debian package CPack makes of them.
include(GNUInstallDirs)

set(ZEPHYRA_VERSION ${PROJECT_VERSION})
set(zephyra_packaging ${PROJECT_BINARY_DIR}/packaging)
set(zephyra_installed)

# The executables go in stripped of their symbols. The program's data archive sits after its ELF
# image, where strip would drop it: the image is stripped on its own and zpack appends the archive
# again. An install step that strips or edits the RPATH would lose it, so files go in as copies.

# zephyra_strip_command(VAR OUT IN): the command that writes IN stripped as OUT; a tool chain
# without strip (the browser build's) copies it as it is.
function(zephyra_strip_command var out in)
  if(CMAKE_STRIP)
    set(${var} ${CMAKE_STRIP} --remove-section=.comment -o ${out} ${in} PARENT_SCOPE)
  else()
    set(${var} ${CMAKE_COMMAND} -E copy ${in} ${out} PARENT_SCOPE)
  endif()
endfunction()
set(zephyra_stripped ${zephyra_packaging}/bin/zephyra)
zephyra_strip_command(strip_image ${zephyra_packaging}/zephyra-image $<TARGET_FILE:zephyra>)
add_custom_command(OUTPUT ${zephyra_stripped}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zephyra_packaging}/bin
  COMMAND ${strip_image}
  COMMAND zpack build ${zephyra_packaging}/zephyra-image -o ${zephyra_stripped} ${ZEPHYRA_DATA_DIR}
  DEPENDS zephyra zpack ${PROJECT_BINARY_DIR}/data.stamp
  COMMENT "strip and zpack: the zephyra that is installed"
  VERBATIM)
list(APPEND zephyra_installed ${zephyra_stripped})
install(PROGRAMS ${zephyra_stripped} DESTINATION ${CMAKE_INSTALL_BINDIR})

# Each installed program has a man page of its own; @ZEPHYRA_VERSION@ in it becomes the version.
# Compressed as Debian keeps them (-n: no time stamp, so builds give the same bytes).
function(zephyra_compressed source installed)
  configure_file(${source} ${zephyra_packaging}/${installed} @ONLY)
  add_custom_command(OUTPUT ${zephyra_packaging}/${installed}.gz
    COMMAND gzip -9 -n -f -k ${zephyra_packaging}/${installed}
    DEPENDS ${zephyra_packaging}/${installed}
    COMMENT "gzip: ${installed}")
  set(zephyra_installed ${zephyra_installed} ${zephyra_packaging}/${installed}.gz PARENT_SCOPE)
endfunction()
zephyra_compressed(${PROJECT_SOURCE_DIR}/packaging/zephyra.1 zephyra.1)
install(FILES ${zephyra_packaging}/zephyra.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Every executable under tools/, named zephyra-TOOL on the PATH (names like "forge" belong to no
# one, and another package may already own them), with its man page packaging/zephyra-TOOL.1.
get_property(zephyra_tool_dirs DIRECTORY ${PROJECT_SOURCE_DIR}/tools PROPERTY SUBDIRECTORIES)
foreach(dir ${zephyra_tool_dirs})
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set(stripped ${zephyra_packaging}/bin/zephyra-${target})
      zephyra_strip_command(strip_tool ${stripped} $<TARGET_FILE:${target}>)
      add_custom_command(OUTPUT ${stripped}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${zephyra_packaging}/bin
        COMMAND ${strip_tool}
        DEPENDS ${target}
        COMMENT "strip: zephyra-${target}"
        VERBATIM)
      list(APPEND zephyra_installed ${stripped})
      install(PROGRAMS ${stripped} DESTINATION ${CMAKE_INSTALL_BINDIR})
      zephyra_compressed(${PROJECT_SOURCE_DIR}/packaging/zephyra-${target}.1 zephyra-${target}.1)
      install(FILES ${zephyra_packaging}/zephyra-${target}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endforeach()
endforeach()

# The copyright and the changelog, where Debian keeps a package's documents.
zephyra_compressed(${PROJECT_SOURCE_DIR}/packaging/changelog changelog)
install(FILES ${zephyra_packaging}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
add_custom_target(zephyra_packaging ALL DEPENDS ${zephyra_installed} ${zephyra_icons})

# make preview's contact sheet (scripts/preview.sh takes the shots).
add_executable(make_sheet ${PROJECT_SOURCE_DIR}/packaging/make_sheet.cpp)
target_link_libraries(make_sheet PRIVATE zephyra_platform)
set_target_properties(make_sheet PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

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
# "games" would want the programs in /usr/games; a demo is watched, not played, and comes with tools.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries the executables link (SDL2, libpng) become the package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# --video runs ffmpeg when it is there; nothing else needs it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
# Already stripped above; CPack's own strip would drop the program's archive.
set(CPACK_STRIP_FILES OFF)
include(CPack)
