# Sourced by the CI scripts that run a foreign package's binary under
# qemu-user: the C and C++ libraries it was built against, which
# scripts/release.sh keeps under build/deb/libraries-MACHINE, wherever the
# release was made.

# Prints qemu-user's options for a binary of MACHINE (a Debian architecture):
# the tree as the prefix in which qemu finds the loader, and the tree's own
# library directories, by their real paths, as the loader's search path. Not
# the paths within the tree (/lib/MULTIARCH): qemu-user does not look in the
# tree for every call that the loader makes on them (the 32-bit loaders' statx
# of a directory, say), and the loader then takes a directory that this
# machine lacks for missing, or reads this machine's own. Fails where no tree
# was kept.
foreign_library_options() {
    local machine=$1 tree multiarch
    tree=$PWD/build/deb/libraries-$machine
    if [[ ! -d $tree ]]; then
        echo "$0: no runtime libraries were kept for $machine ($tree): make the release again" >&2
        return 1
    fi
    multiarch=$(dpkg-architecture -a "$machine" -qDEB_HOST_MULTIARCH 2> /dev/null)
    echo "-L $tree -E LD_LIBRARY_PATH=$tree/lib/$multiarch:$tree/usr/lib/$multiarch"
}
