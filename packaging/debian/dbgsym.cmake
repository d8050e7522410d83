# Puts the debug-symbols package right after CPack has written it (CPACK_POST_BUILD_SCRIPTS, see
# cmake/Packaging.cmake). CPack's padmist-dbgsym lists its files in md5sums by their paths in the build
# tree, so dpkg --verify cannot check them; it has no copyright or changelog; and the .debug files keep
# the mode of the programs they came from. The package is unpacked, given relative md5sums, plain file
# modes and, as Debian's own debug packages have, its documentation folder as a link to that of the
# package it belongs to (a debug package holds debug files only), and built again in the same place.
#
# Reads CPACK_PACKAGE_FILES, the packages just written.

find_program(_dpkg_deb dpkg-deb REQUIRED)

set(_ddebs)
foreach(_file IN LISTS CPACK_PACKAGE_FILES)
    if(_file MATCHES "-dbgsym_[^/]*\\.ddeb$")
        list(APPEND _ddebs "${_file}")
    elseif(_file MATCHES "\\.deb$")
        # Not every CMake release lists the debug package among the files written; it lies beside the .deb.
        get_filename_component(_dir "${_file}" DIRECTORY)
        file(GLOB _beside "${_dir}/*-dbgsym_*.ddeb")
        list(APPEND _ddebs ${_beside})
    endif()
endforeach()
list(REMOVE_DUPLICATES _ddebs)

foreach(_ddeb IN LISTS _ddebs)
    get_filename_component(_name "${_ddeb}" NAME_WE)
    string(REGEX REPLACE "_.*" "" _package "${_name}")
    set(_tree "${_ddeb}.tree")
    file(REMOVE_RECURSE "${_tree}")
    execute_process(COMMAND "${_dpkg_deb}" --raw-extract "${_ddeb}" "${_tree}" RESULT_VARIABLE _status)
    if(NOT _status EQUAL 0)
        message(FATAL_ERROR "dbgsym: cannot unpack ${_ddeb}")
    endif()

    # padmist-dbgsym depends on exactly its padmist, whose folder holds the copyright and changelog.
    string(REGEX REPLACE "-dbgsym$" "" _owner "${_package}")
    file(MAKE_DIRECTORY "${_tree}/usr/share/doc")
    file(CREATE_LINK "${_owner}" "${_tree}/usr/share/doc/${_package}" SYMBOLIC)

    # Plain modes: nothing in a debug package is run, and the folders are those of any other package.
    file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE "${_tree}" "${_tree}/*")
    list(FILTER _files EXCLUDE REGEX "^(DEBIAN/|usr/share/doc/)")
    list(SORT _files)
    file(GLOB_RECURSE _dirs LIST_DIRECTORIES true "${_tree}/usr/*")
    foreach(_dir IN LISTS _dirs)
        if(IS_DIRECTORY "${_dir}" AND NOT IS_SYMLINK "${_dir}")
            file(CHMOD "${_dir}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                 GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        endif()
    endforeach()

    # md5sums names each file by its path below the root, as dpkg --verify reads it.
    set(_md5sums "")
    foreach(_file IN LISTS _files)
        file(CHMOD "${_tree}/${_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        file(MD5 "${_tree}/${_file}" _sum)
        string(APPEND _md5sums "${_sum}  ${_file}\n")
    endforeach()
    file(WRITE "${_tree}/DEBIAN/md5sums" "${_md5sums}")
    file(CHMOD "${_tree}/DEBIAN/md5sums" "${_tree}/DEBIAN/control" PERMISSIONS OWNER_READ OWNER_WRITE
         GROUP_READ WORLD_READ)

    # The installed size in KiB, as dpkg-gencontrol counts it: each file rounded up, one at least.
    set(_kib 0)
    foreach(_file IN LISTS _files)
        file(SIZE "${_tree}/${_file}" _bytes)
        math(EXPR _kib "${_kib} + (${_bytes} + 1023) / 1024")
    endforeach()
    file(READ "${_tree}/DEBIAN/control" _control)
    string(REGEX REPLACE "Installed-Size: [0-9]+" "Installed-Size: ${_kib}" _control "${_control}")
    file(WRITE "${_tree}/DEBIAN/control" "${_control}")

    file(REMOVE "${_ddeb}")
    execute_process(COMMAND "${_dpkg_deb}" --root-owner-group --build "${_tree}" "${_ddeb}"
                    OUTPUT_QUIET RESULT_VARIABLE _status)
    if(NOT _status EQUAL 0)
        message(FATAL_ERROR "dbgsym: cannot build ${_ddeb} again")
    endif()
    file(REMOVE_RECURSE "${_tree}")
endforeach()
