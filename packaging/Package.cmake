# The Debian package: the installed tree under /usr, its dependencies read from the libraries
# that the program and romtool link, and maintainer scripts that apply the udev rule.
foreach(script postinst postrm)
    configure_file(debian/${script}.in ${CMAKE_CURRENT_BINARY_DIR}/debian/${script} @ONLY)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TOV_PROGRAM_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Firmware Updater Team <firmware-updater@${TOV_VENDOR_HOST}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware updater for USB inkjet printers")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop program that installs new firmware on a USB inkjet printer. It finds the
connected printer, picks the firmware that fits it, switches the printer into its update
mode, sends the firmware and waits while the printer writes it. While the printer is being
changed it keeps the computer from sleeping and shutting down.
The command printer-firmware-updater-cli does the same without a window, for administrators
and scripts: it lists the printers, checks what an update would do and runs it.
The package includes a udev rule that lets the user at the seat use the printers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# German texts of Qt's own buttons, and the native window system on Wayland desktops.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst ${CMAKE_CURRENT_BINARY_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
