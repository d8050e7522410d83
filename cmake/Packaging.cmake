# Installed layout and the Debian package (cpack -G DEB, or scripts/package.sh).
#
# The program looks for its flashing library, the key set file and the base update file in the folder
# of its own executable, so all four live together in a private folder and the command on the PATH is
# a symbolic link to the program there (the program resolves the link through /proc/self/exe).
include(GNUInstallDirs)
set(PADMIST_INSTALL_PROGRAM_DIR lib/padmist)

set(_packaging_dir ${CMAKE_SOURCE_DIR}/packaging)

# The command-line program padmist-cli (src/cli) lives there too and is linked the same way.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
foreach(_program padmist padmist-cli)
    file(CREATE_LINK ../${PADMIST_INSTALL_PROGRAM_DIR}/${_program} ${CMAKE_BINARY_DIR}/packaging/${_program} SYMBOLIC)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/${_program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# Installing and packaging take the tree as built (scripts/package.sh builds first), so that the
# package test can run CPack inside a finished build without building anything again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The key set file and the base update file go beside the program, where it looks for them. A build
# for real microphones takes the vendor's two files from PADMIST_VENDOR_FIRMWARE_DIR. Without that
# folder the build is a demonstration build: the project's generated samples (tools/micsim) go beside
# the program, which refuses to flash them into a real microphone; the package version carries "~demo"
# and the About window says so (PADMIST_DEMO_BUILD).
if(PADMIST_VENDOR_FIRMWARE_DIR)
    foreach(_file keyset1.txt 5081T.BIN.uld)
        if(NOT EXISTS "${PADMIST_VENDOR_FIRMWARE_DIR}/${_file}")
            message(FATAL_ERROR "PADMIST_VENDOR_FIRMWARE_DIR: ${PADMIST_VENDOR_FIRMWARE_DIR}/${_file} is missing")
        endif()
    endforeach()
    # A sample copied into the vendor's folder would pass for firmware again.
    file(READ "${PADMIST_VENDOR_FIRMWARE_DIR}/5081T.BIN.uld" _head LIMIT 4 HEX)
    if(NOT _head STREQUAL "75736563")
        message(FATAL_ERROR "PADMIST_VENDOR_FIRMWARE_DIR: 5081T.BIN.uld does not start with \"usec\"")
    endif()
    file(READ "${PADMIST_VENDOR_FIRMWARE_DIR}/5081T.BIN.uld" _head LIMIT 31)
    if(_head MATCHES "^usecPADMIST-SAMPLE")
        message(FATAL_ERROR "PADMIST_VENDOR_FIRMWARE_DIR: 5081T.BIN.uld is one of the project's sample files")
    endif()
    set(PADMIST_DEMO_BUILD OFF)
    set(PADMIST_PROGRAM_FILES_DIR ${PADMIST_VENDOR_FIRMWARE_DIR})
else()
    set(PADMIST_DEMO_BUILD ON)
endif()

function(_padmist_install_program_files)
    if(NOT PADMIST_PROGRAM_FILES_DIR AND DEFINED PADMIST_SAMPLES_DIR)
        set(PADMIST_PROGRAM_FILES_DIR ${PADMIST_SAMPLES_DIR})
    endif()
    if(PADMIST_PROGRAM_FILES_DIR)
        install(FILES ${PADMIST_PROGRAM_FILES_DIR}/keyset1.txt ${PADMIST_PROGRAM_FILES_DIR}/5081T.BIN.uld
                DESTINATION ${PADMIST_INSTALL_PROGRAM_DIR})
    else()
        message(WARNING "No sample files: the package will lack keyset1.txt and 5081T.BIN.uld")
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _padmist_install_program_files)

# Software centres find the program by its AppStream id; the desktop entry carries the same name, which
# the metainfo file's launchable names. The icon theme's files come from src/ui/images.
set(PADMIST_APP_ID com.harlune.padmist)
install(FILES ${_packaging_dir}/${PADMIST_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_packaging_dir}/${PADMIST_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# udev reads rules below /usr/lib only, so a package built with the usual /usr prefix is needed for
# the rule to take effect.
install(FILES ${_packaging_dir}/udev/70-padmist.rules DESTINATION lib/udev/rules.d)
# The metrics for the Prometheus node exporter: a service with a timer and a path unit, none enabled by
# the package (the administrator enables them, padmist-cli(1)).
install(FILES ${_packaging_dir}/systemd/padmist-metrics.service ${_packaging_dir}/systemd/padmist-metrics.timer
              ${_packaging_dir}/systemd/padmist-metrics.path
        DESTINATION lib/systemd/system)
# The check for firmware updates while the window is closed: user units (a timer, a path unit and their
# service), off until the user turns them on in Diagnostic Options or with systemctl --user.
install(FILES ${_packaging_dir}/systemd/padmist-update-check.service ${_packaging_dir}/systemd/padmist-update-check.timer
              ${_packaging_dir}/systemd/padmist-update-check.path
        DESTINATION lib/systemd/user)

# Manual pages are installed compressed.
set(_man_pages)
foreach(_page padmist.1 padmist-cli.1)
    set(_man_page ${CMAKE_BINARY_DIR}/packaging/${_page}.gz)
    add_custom_command(OUTPUT ${_man_page}
        COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/docs/${_page} > ${_man_page}
        DEPENDS ${CMAKE_SOURCE_DIR}/docs/${_page}
        VERBATIM)
    list(APPEND _man_pages ${_man_page})
endforeach()
add_custom_target(padmist_man_page ALL DEPENDS ${_man_pages})
install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# bash-completion loads a command's completion from this folder the first time the command is completed.
install(FILES ${_packaging_dir}/bash-completion/padmist-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# The form of padmist-cli's JSON output, for the scripts that read it (the command-line tests check every
# output against them).
set(_json_schemas)
foreach(_command list apply check-update history mirror)
    list(APPEND _json_schemas ${_packaging_dir}/schemas/padmist-cli-${_command}.schema.json)
endforeach()
install(FILES ${_json_schemas} DESTINATION ${CMAKE_INSTALL_DATADIR}/padmist/schemas)
install(FILES ${CMAKE_SOURCE_DIR}/docs/user-guide.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/padmist)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/screenshots/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/padmist/screenshots
        OPTIONAL FILES_MATCHING PATTERN "*.png")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME padmist)
set(CPACK_PACKAGE_VENDOR Harlune)
if(PADMIST_DEMO_BUILD)
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}~demo)
else()
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Harlune Microphone Configuration")
# Each line is a line of the control file's description, which Debian keeps within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Configures a Harlune classroom microphone connected by USB: its name, the
channels of its two switch positions, its TalkRange power and factory settings,
and keeps its firmware current.")
set(CPACK_PACKAGE_CONTACT "Harlune Customer Care <customercare@harlune.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs ship stripped; their symbols and debug information go into a padmist-dbgsym package
# (/usr/lib/debug/.build-id), where addr2line finds them for the crash reports' function, file and line.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# CPack's debug package needs its md5sums, documentation and file modes put right afterwards.
set(CPACK_POST_BUILD_SCRIPTS ${_packaging_dir}/debian/dbgsym.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Reloads the udev rules so that a microphone already plugged in becomes the desktop user's at once.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_packaging_dir}/debian/postinst ${_packaging_dir}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# What every Debian package carries in its documentation folder: the copyright notice and the changelog,
# the latter under the package's own version (demonstration or not) and compressed as Debian asks.
set(_changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
configure_file(${_packaging_dir}/debian/changelog.in ${_changelog} @ONLY)
add_custom_command(OUTPUT ${_changelog}.gz
    COMMAND gzip -9 -n -c ${_changelog} > ${_changelog}.gz
    DEPENDS ${_changelog}
    VERBATIM)
add_custom_target(padmist_changelog ALL DEPENDS ${_changelog}.gz)
install(FILES ${_changelog}.gz ${_packaging_dir}/debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/padmist)

# Dependencies come from the libraries the installed files link (dpkg-shlibdeps); the flashing library
# is the package's own. Without dpkg-shlibdeps (package dpkg-dev) the list of the Debian 12 packages
# the program uses is given by hand.
find_program(PADMIST_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PADMIST_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Relative to the package's staging folder, where dpkg-shlibdeps runs.
    string(REGEX REPLACE "^/" "" _staged_prefix "${CPACK_PACKAGING_INSTALL_PREFIX}")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${_staged_prefix}/${PADMIST_INSTALL_PROGRAM_DIR})
    # libcurl and libarchive are opened at run time (src/update/LazyCurl.cpp, LazyArchive.cpp) and the
    # update history's SQLite driver is a plugin, so dpkg-shlibdeps sees none of them.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6 (>= 6.4), libcurl4, libarchive13, libqt6sql6-sqlite (>= 6.4)")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libc6, libstdc++6, libgcc-s1, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), \
libfontconfig1, libqt6dbus6 (>= 6.4), libqt6serialport6 (>= 6.4), libqt6svg6 (>= 6.4), \
libqt6sql6 (>= 6.4), libqt6sql6-sqlite (>= 6.4), libpcre2-8-0, libcurl4, libudev1, libxcb1, libarchive13")
endif()
# The windows need a display platform plugin; Debian ships them apart from the Qt libraries.
# The toolkit's own texts (standard buttons, file dialogs) in the user's language come with
# qt6-translations-l10n; binutils' addr2line names the frames of a crash report. A Wayland session needs
# qt6-wayland for the window to be a Wayland client; without it the toolkit falls back to XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins, qt6-wayland, qt6-translations-l10n, binutils")

include(CPack)
