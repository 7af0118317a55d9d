# The installed tree, relative to the installation prefix:
#   lib/printer-firmware-updater/   the program, its command line, romtool and the firmware folder Data
#   bin/printer-firmware-updater, bin/printer-firmware-updater-cli   relative links to both, on PATH
#   share/applications, share/metainfo, share/icons/hicolor   desktop entry, AppStream data, icon
#   share/man/man1, share/bash-completion/completions   the command line's manual page and completion
# and the udev rule in the system's rules folder, outside the prefix. Both programs find Data
# beside their own file, links resolved, so the tree works under any prefix.
include(GNUInstallDirs)
set(TOV_INSTALL_PROGRAM_DIR lib/${TOV_PROGRAM_NAME})
set(TOV_UDEV_RULES_DIR /usr/lib/udev/rules.d CACHE PATH "where udev reads the rules of installed packages")
set(TOV_FIRMWARE_DIR "" CACHE PATH "a folder of ROM data files to install as the program's Data folder")

install(TARGETS printer-firmware-updater printer-firmware-updater-cli romtool
        RUNTIME DESTINATION ${TOV_INSTALL_PROGRAM_DIR})
if(TOV_FIRMWARE_DIR)
    if(NOT IS_DIRECTORY "${TOV_FIRMWARE_DIR}")
        message(FATAL_ERROR "TOV_FIRMWARE_DIR ${TOV_FIRMWARE_DIR} is not a folder")
    endif()
    install(DIRECTORY "${TOV_FIRMWARE_DIR}/" DESTINATION ${TOV_INSTALL_PROGRAM_DIR}/Data)
endif()

file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/launcher)
foreach(program IN ITEMS ${TOV_PROGRAM_NAME} ${TOV_CLI_NAME})
    set(launcher ${CMAKE_CURRENT_BINARY_DIR}/launcher/${program})
    file(CREATE_LINK ../${TOV_INSTALL_PROGRAM_DIR}/${program} ${launcher} SYMBOLIC)
    install(FILES ${launcher} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()
install(FILES ${TOV_CLI_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES bash-completion/${TOV_CLI_NAME} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

install(FILES ${TOV_UDEV_RULE} DESTINATION ${TOV_UDEV_RULES_DIR})
install(FILES ${TOV_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TOV_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${icon_source} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TOV_APPLICATION_ID}.svg)
foreach(size IN LISTS TOV_ICON_SIZES)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/apps/${TOV_APPLICATION_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
