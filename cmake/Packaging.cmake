# A Debian package of everything `cmake --install` puts in place: both programs, the SMB
# helper, the desktop entry and icon, the manual pages and the bash completion.
# In a release tree: `cpack -G DEB` writes quarrow_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME "quarrow")
set(CPACK_PACKAGE_VENDOR "Vellumcraft")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Browse local disks and the SMB network in one tree and find files in them")
set(CPACK_PACKAGE_DESCRIPTION
    "Quarrow shows local drives and the SMB network (workgroups, servers, shares) in one tree.
It searches file names by wildcards or regular expressions from any number of folders,
drives, servers or shares on several worker threads, shows the matches as a tree with
summed sizes, measures disk usage and saves results as a list of paths. It comes as a
Qt desktop program (quarrow) and a command-line program (quarrow-cli).")
set(CPACK_PACKAGE_CONTACT "Vellumcraft <quarrow@vellumcraft.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The library packages come from what the programs link (dpkg-shlibdeps), and the ones they
# load when first used: libmount and libblkid list the drives, so they are needed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libmount1, libblkid1")
# The desktop's secret store is reached through libsecret, loaded at run time; DNS-SD browsing
# loads avahi's client library and asks avahi-daemon; none is needed to start.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsecret-1-0, libavahi-client3, avahi-daemon")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")

include(CPack)
