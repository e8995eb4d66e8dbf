#!/usr/bin/env bash
# Builds the release from the sources of the commit checked out: the Debian
# package for each machine Debian releases for (amd64, arm64, armel, armhf,
# i386, ppc64el, riscv64, s390x; the foreign ones cross-built with Debian's
# cross g++), an archive with a static binary for each Linux machine (x86_64,
# aarch64, armv7, armv5te, i686, riscv64, ppc64le, s390x), which runs on any
# distribution, for Windows x64 and x86 an archive and an installer each
# (packaging/windows/, scripts/msi.sh) and for Arm64 an archive (built with
# Zig, scripts/zig.sh), and for macOS one archive whose age_report runs on Apple
# silicon and on Intel (scripts/macos.sh, with Zig too), all into
# build/packages/ with a SHA256SUMS file. Installs with apt-get first what the
# builds need and the machine lacks, and Zig from the npm registry.
#
#   bash scripts/release.sh
#   bash scripts/release.sh --check-set      a file made each way, no more
#   bash scripts/release.sh --install-only   only the installs
#   bash scripts/release.sh --print-packages what it would install, and nothing else
#   bash scripts/release.sh --leave-out M    all but the Debian package for
#                                            machine M (repeatable)
#
# A mirror can list a foreign machine's library in a version that it does not
# serve yet (answering 404 for its file) while its updates reach it. The
# script then stops with one line naming the file and the machine, before it
# builds anything; --leave-out makes the rest of the release meanwhile.
#
# The check set is what CI makes a second time to prove that every way a file
# is made gives the same bytes again: the amd64 package (built on this
# machine), the riscv64 package (built in a root), the aarch64 archive for any
# Linux (a static cross build), the Windows x64 archive and its installer,
# the Windows Arm64 archive and the macOS archive (both built with Zig).
#
# The packages are built by dpkg-buildpackage from debian/, and the static
# binaries by the static-* CMake presets, all hardened and reproducible: the
# same commit gives the same bytes in any directory at any time, since every
# timestamp is the commit's (SOURCE_DATE_EPOCH). The armel, s390x and riscv64
# packages are built in minimal roots of Debian 12 and 13 that mmdebstrap
# makes for them (under a minute each, a few hundred MiB from this machine's
# Debian mirror, nothing left behind; doc/packaging.md says why). The roots, the
# packages built here, and the archives are made side by side, each with its
# output in a log of its own under build/deb/, printed in that order.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/jobs.sh

usage() {
    echo "usage: $0 [--check-set | --install-only] [--leave-out MACHINE]..." >&2
    exit 2
}
check_set=false install_only=false left_out=()
while (($#)); do
    case $1 in
    --check-set) check_set=true ;;
    --install-only) install_only=true ;;
    --leave-out)
        (($# >= 2)) || usage
        left_out+=("$2")
        shift
        ;;
    *) usage ;;
    esac
    shift
done

# The packages built on this machine, against the libraries of its release.
machines=(amd64 arm64 armhf i386 ppc64el)
# The packages built in a minimal root of a Debian release, whatever this
# machine runs, each with the release it is built in: riscv64 in Debian 13,
# since Debian 12 has no C library for it; armel and s390x in Debian 12, whose
# long-term security support carries only the machines above, so that this
# machine's C library is newer than theirs, and dpkg installs one C library of
# several machines only at the same version.
root_machines=(armel:bookworm s390x:bookworm riscv64:trixie)
# The static archives, by the name each machine goes by outside Debian, and
# the Debian architecture whose cross compiler builds it. armv5te is Debian's
# armel baseline, which ARMv6 (the Raspberry Pi Zero and 1) and later run too.
static_machines=(x86_64:amd64 aarch64:arm64 armv7:armhf armv5te:armel i686:i386 riscv64:riscv64
    ppc64le:ppc64el s390x:s390x)
# The Windows archives and installers, by the name of each and the
# installer's architecture; none for Arm64, which no Windows Installer here
# can check (doc/packaging.md).
windows_machines=(win-x64:x64 win-x86:x86 win-arm64:)
build_machine=$(dpkg --print-architecture)
if $check_set; then
    machines=("$build_machine")
    root_machines=(riscv64:trixie)
    static_machines=(aarch64:arm64)
    windows_machines=(win-x64:x64 win-arm64:)
fi
for machine in "${left_out[@]}"; do
    [[ " ${machines[*]} " == *" $machine "* ]] ||
        { echo "$0: --leave-out $machine: not a machine whose package is built here (${machines[*]})" >&2; exit 2; }
    mapfile -t machines < <(printf '%s\n' "${machines[@]}" | grep -vx -- "$machine")
done

# Given apt-get's errors and the machines whose packages are built here, names
# in one line each a foreign machine's file that the mirror lists but does
# not serve (404), and the option that leaves that machine's package out.
name_unserved_files() {
    local errors=$1 url file machine
    shift
    while read -r url; do
        file=${url##*/}
        file=${file//%2b/+}
        file=${file//%2B/+}
        machine=${file%.deb}
        machine=${machine##*_}
        [[ $machine != "$build_machine" && " $* " == *" $machine "* ]] || continue
        echo "$0: the mirror lists $file but does not serve it (404 Not Found): try again once it has caught up, or make the rest with --leave-out $machine" >&2
    done < <(sed -n 's/^E: Failed to fetch \([^ ]*\.deb\)  404 .*/\1/p' "$errors" | sort -u)
}

# The GNU system type of the Debian machine MACHINE, after which its cross
# compilers are named: written out rather than asked of dpkg-architecture,
# which a machine without dpkg-dev lacks before its installs (and which
# --print-packages must do without), as the toolchain files name them.
gnu_type() {
    case $1 in
    amd64) echo x86_64-linux-gnu ;;
    arm64) echo aarch64-linux-gnu ;;
    armel) echo arm-linux-gnueabi ;;
    armhf) echo arm-linux-gnueabihf ;;
    i386) echo i686-linux-gnu ;;
    ppc64el) echo powerpc64le-linux-gnu ;;
    riscv64) echo riscv64-linux-gnu ;;
    s390x) echo s390x-linux-gnu ;;
    *)
        echo "$0: no cross compiler known for $1" >&2
        exit 1
        ;;
    esac
}

# dpkg-buildpackage refuses to build without build-essential, which a lean
# system leaves out.
need_packages git build-essential cmake ninja-build debhelper g++-mingw-w64-x86-64-posix \
    g++-mingw-w64-i686-posix mmdebstrap
bash scripts/msi.sh --install-only
bash scripts/macos.sh --install-only
# Each foreign package needs its machine's C and C++ runtime libraries, whose
# symbol lists give the package's Depends.
needed=()
for machine in "${machines[@]}"; do
    [[ $machine == "$build_machine" ]] && continue
    needed+=("libc6:$machine" "libgcc-s1:$machine" "libstdc++6:$machine")
done
# And every machine built for, a package or a static binary, its cross g++.
cross_machines=("${machines[@]}")
for pair in "${static_machines[@]}"; do
    cross_machines+=("${pair#*:}")
done
for machine in $(printf '%s\n' "${cross_machines[@]}" | sort -u); do
    [[ $machine == "$build_machine" ]] && continue
    needed+=("g++-$(gnu_type "$machine")")
done
need_architectures "${machines[@]}"
install_errors=$(mktemp)
set +e
(set -e && need_packages "${needed[@]}") 2> "$install_errors"
status=$?
set -e
if ((status != 0)); then
    cat "$install_errors" >&2
    name_unserved_files "$install_errors" "${machines[@]}"
    exit "$status"
fi
rm -f "$install_errors"
installs_done
$install_only && exit 0

git rev-parse --verify -q HEAD > /dev/null ||
    { echo "$0: builds from a git checkout with at least one commit" >&2; exit 1; }
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
# The tests run on every platform in CI (bash .ci/run), and in a package build
# of their own there; the release's builds leave them out (the nocheck option
# and build profile), which also spares it the other machines' test libraries.
# Each package builds with the jobs this script has.
export DEB_BUILD_OPTIONS="nocheck parallel=$jobs"
version=$(dpkg-parsechangelog -S Version)
packages=build/packages
rm -rf "$packages" build/deb
mkdir -p "$packages" build/deb

# dpkg-buildpackage builds inside the source tree and writes its packages
# next to it, so it works on a copy of the commit's files under build/deb; the
# roots take theirs from a second copy, which nothing builds in while they
# copy it, and the packages built here a third: the clean before each build
# walks the whole tree, and in the first copy it would meet the archives'
# and the macOS archive's builds making and removing directories (once, a
# configure's scratch directory gone from under it failed the clean). The
# archives are built in the first copy, and every package's object files
# are put there too, where .ci/packages reads them.
tree=build/deb/age-report-$version
root_tree=build/deb/for-roots/age-report-$version
here_tree=build/deb/here/age-report-$version
mkdir -p "$tree" "$root_tree" "$here_tree"
for copy in "$tree" "$root_tree" "$here_tree"; do
    git archive --format=tar HEAD | tar -x -C "$copy"
done
find_debian_mirrors

# keep_runtime_libraries MACHINE ROOT OUT: copies the C and C++ runtime
# libraries of the foreign MACHINE that dpkg installed in ROOT (/ for this
# machine, or a root's) into OUT/libraries-MACHINE, so that CI can run the
# package's binary under qemu-user on the libraries it was built against,
# wherever the release was made. The roots' hooks run it through bash, from
# its text (AGE_REPORT_KEEP_LIBRARIES).
keep_runtime_libraries() {
    local machine=$1 root=$2 kept=$3/libraries-$1 path
    # dpkg-query puts an empty line between the packages' lists.
    dpkg-query --admindir="$root/var/lib/dpkg" -L "libc6:$machine" "libstdc++6:$machine" "libgcc-s1:$machine" |
        sort -u | while read -r path; do [[ -z $path || -d $root$path ]] || echo ".$path"; done > "$kept.list"
    mkdir "$kept"
    tar -C "$root" -cf - --files-from="$kept.list" | tar -C "$kept" -xf -
    # Where the libraries are in /usr/lib alone (Debian 13), the loader that
    # binaries ask for in /lib is found through a link, as on the system.
    [[ -e $kept/lib ]] || ln -s usr/lib "$kept/lib"
    # A link to an absolute path (ppc64el's /lib64/ld64.so.2, say) would lead
    # qemu-user out of the tree, onto whatever the machine that runs it holds
    # there: each is made to name the same file within the tree.
    local link target
    while IFS= read -r -d '' link; do
        target=$(readlink "$link")
        [[ $target == /* ]] || continue
        ln -sfn "$(realpath --canonicalize-missing --no-symlinks --relative-to="$(dirname "$link")" "$kept$target")" \
            "$link"
    done < <(find "$kept" -type l -print0)
}

# build_in_root RELEASE MACHINE...: builds the packages for the MACHINEs from
# the commit's tree, in a fresh minimal root of RELEASE (made by mmdebstrap
# from this machine's Debian mirror, and gone when it ends) that holds the
# cross compilers, the machines' C and C++ runtime libraries (for Depends) and
# the Build-Depends, as Debian's build daemons cross-build. Out of the root
# come each package, its build log and object files (which .ci/packages
# checks, as for the other packages) and the machine's runtime libraries, on
# which .ci runs the package's binary.
build_in_root() {
    local release=$1 machines_in_root=${*:2} machine sources
    local architectures=$build_machine includes=()
    for machine in $machines_in_root; do
        echo "=== age-report_${version}_$machine.deb, in a Debian $release root"
        architectures+=,$machine
        includes+=("crossbuild-essential-$machine" "libc6:$machine" "libstdc++6:$machine" "libgcc-s1:$machine")
    done
    sources=("deb $debian_mirror $release main" "deb $debian_mirror $release-updates main")
    # Debian 12's security archive updates the C library of this machine but
    # not of armel and s390x, which then could not be installed beside it.
    [[ $release == bookworm ]] || sources+=("deb $debian_security_mirror $release-security main")
    # The hooks' commands are in single quotes: mmdebstrap's shell expands
    # them, with the root as $1 and these exported.
    export AGE_REPORT_MACHINES=$machines_in_root AGE_REPORT_VERSION=$version
    export AGE_REPORT_OUT=$PWD/build/deb AGE_REPORT_TREE=$PWD/$tree AGE_REPORT_ROOT_TREE=$PWD/$root_tree
    AGE_REPORT_KEEP_LIBRARIES="set -eo pipefail; $(declare -f keep_runtime_libraries); keep_runtime_libraries \"\$@\""
    export AGE_REPORT_KEEP_LIBRARIES
    mmdebstrap --quiet --variant=minbase --architectures="$architectures" \
        --include="$(IFS=,; echo "${includes[*]}")" "${mirror_options[@]}" \
        --customize-hook='mkdir "$1/build" && cp -a "$AGE_REPORT_ROOT_TREE" "$1/build/"' \
        --customize-hook='for machine in $AGE_REPORT_MACHINES; do
            chroot "$1" apt-get build-dep -qq -y --no-install-recommends --host-architecture="$machine" \
                --build-profiles=nocheck "/build/age-report-$AGE_REPORT_VERSION" \
                > "$AGE_REPORT_OUT/build-deps-$machine.log" 2>&1 ||
                { cat "$AGE_REPORT_OUT/build-deps-$machine.log"; exit 1; }
            done' \
        --customize-hook='for machine in $AGE_REPORT_MACHINES; do
            chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
                SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS" \
                sh -c "cd /build/age-report-$AGE_REPORT_VERSION && dpkg-buildpackage --build=binary \
                    --no-sign --build-profiles=nocheck --host-arch=$machine" \
                > "$AGE_REPORT_OUT/age-report_${AGE_REPORT_VERSION}_$machine.build" 2>&1 || exit 1
            cp "$1/build/age-report_${AGE_REPORT_VERSION}_$machine.deb" "$AGE_REPORT_OUT/"
            triple=$(chroot "$1" dpkg-architecture -a "$machine" -qDEB_HOST_GNU_TYPE 2> /dev/null)
            cp -a "$1/build/age-report-$AGE_REPORT_VERSION/obj-$triple" "$AGE_REPORT_TREE/"
            bash -c "$AGE_REPORT_KEEP_LIBRARIES" keep "$machine" "$1" "$AGE_REPORT_OUT" || exit 1
            done' \
        "$release" /dev/null "${sources[@]}" || {
        for machine in $machines_in_root; do
            tail -n 50 "build/deb/age-report_${version}_$machine.build" 2> /dev/null || true
        done
        echo "$0: the packages for $machines_in_root did not build in a Debian $release root" >&2
        exit 1
    }
    for machine in $machines_in_root; do
        mv "build/deb/age-report_${version}_$machine.deb" "$packages/"
    done
}

# logged LOG WHAT COMMAND...: runs COMMAND with its output added to LOG; where
# it fails, prints the end of LOG and stops, saying that WHAT did not build.
logged() {
    local log=$1 what=$2
    shift 2
    "$@" >> "$log" 2>&1 || { tail -n 50 "$log"; echo "$0: $what did not build" >&2; exit 1; }
}

# Runs COMMAND... in the commit's tree (in_tree), or in the copy COPY of it
# (in_copy COPY).
in_copy() {
    local copy=$1
    shift
    (cd "$copy" && "$@")
}
in_tree() {
    in_copy "$tree" "$@"
}

# The packages for MACHINES, built on this machine one after another in the
# third copy of the commit's tree, each build's log beside its package, for
# blhc to check its flags, and its object files put in the first copy.
build_here() {
    local machine triple
    for machine in "$@"; do
        echo "=== age-report_${version}_$machine.deb"
        logged "build/deb/age-report_${version}_$machine.build" "age-report_${version}_$machine.deb" \
            in_copy "$here_tree" dpkg-buildpackage --build=binary --no-sign --build-profiles=nocheck \
            --host-arch="$machine"
        mv "$(dirname "$here_tree")/age-report_${version}_$machine.deb" "$packages/"
        triple=$(dpkg-architecture -a "$machine" -qDEB_HOST_GNU_TYPE 2> /dev/null)
        cp -a "$here_tree/obj-$triple" "$tree/"
        [[ $machine == "$build_machine" ]] || keep_runtime_libraries "$machine" / build/deb
    done
}

# Packs DIR, a directory under build/static/, as ARCHIVE: a gzip'd tar whose
# bytes depend on nothing but the files, with the same order, owners, modes
# and times wherever and whenever it is made.
pack_reproducibly() {
    local dir=$1 archive=$2
    find "$dir" -type d -exec chmod 0755 {} +
    find "$dir" -type f -exec chmod 0644 {} +
    chmod 0755 "$dir/age_report"
    tar --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner \
        --mtime="@$SOURCE_DATE_EPOCH" -C "$(dirname "$dir")" "$(basename "$dir")" |
        gzip -9 -n > "$archive"
}

# The archives for any Linux, one after another, and the Windows archive.
build_archives() {
    local pair name log installer
    rm -rf build/static
    for pair in "${static_machines[@]}"; do
        name=age_report-$version-${pair%%:*}-linux
        echo "=== $name.tar.gz"
        log=build/deb/$name.log
        # Built in the commit's tree, as the packages are, so that the paths the
        # build maps out of the binary are the same in every release.
        logged "$log" "$name.tar.gz" in_tree cmake --workflow --preset "static-${pair%%:*}"
        logged "$log" "$name.tar.gz" \
            cmake --install "$tree/build/static-${pair%%:*}" --prefix "build/static/$name" --strip
        pack_reproducibly "build/static/$name" "$packages/$name.tar.gz"
    done
    # The Windows archives in the commit's tree too, so that their README is
    # the commit's; each installer holds the files of its archive.
    for pair in "${windows_machines[@]}"; do
        name=age_report-$version-${pair%%:*}
        installer=${pair#*:}
        echo "=== $name.zip${installer:+, $name.msi}"
        log=build/deb/$name.log
        logged "$log" "$name.zip" in_tree cmake --workflow --preset "${pair%%:*}-zip"
        mv "$tree/build/packages/$name.zip" "$packages/"
        [[ -n $installer ]] || continue
        rm -rf "build/windows/$name"
        mkdir -p build/windows
        (cd build/windows && cmake -E tar xf "../../$packages/$name.zip")
        logged "$log" "$name.msi" bash scripts/msi.sh "$version" "$installer" "build/windows/$name" "$packages/$name.msi"
    done
}

# The macOS archive, built with Zig in the commit's tree (scripts/macos.sh).
build_macos() {
    local name=age_report-$version-universal-macos
    echo "=== $name.tar.gz"
    logged "build/deb/$name.log" "$name.tar.gz" in_tree bash scripts/macos.sh "$PWD/$packages/$name.tar.gz"
}

# Side by side: one root for each release, with all its machines built in it;
# the packages built here; the archives; the macOS archive. Each group's
# output goes to a log of its own, printed here in this order once all have
# ended.
groups=()
for release in $(printf '%s\n' "${root_machines[@]}" | cut -d : -f 2 | sort -u); do
    in_release=$(printf '%s\n' "${root_machines[@]}" | grep ":$release\$" | cut -d : -f 1)
    groups+=("build_in_root $release $(tr '\n' ' ' <<< "$in_release")")
done
groups+=("build_here ${machines[*]}" build_archives build_macos)
pids=()
for index in "${!groups[@]}"; do
    ${groups[$index]} > "build/deb/group-$index.log" 2>&1 &
    pids+=($!)
done
failed=0
for index in "${!groups[@]}"; do
    wait "${pids[$index]}" || failed=1
    cat "build/deb/group-$index.log"
done
((failed == 0)) || { echo "$0: the release is not complete (the failures above)" >&2; exit 1; }

# Each kind of file in the order of the bytes of the names, whatever the
# locale the shell sorts its patterns in.
(cd "$packages" && export LC_ALL=C && sha256sum -- *.deb *.tar.gz *.zip *.msi > SHA256SUMS && cat SHA256SUMS)
