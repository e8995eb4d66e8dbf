#!/usr/bin/env bash
# Builds the release from the sources of the commit checked out: the Debian
# package for each machine Debian runs on (amd64, arm64, armhf, i386; the
# foreign ones cross-built with Debian's cross g++), an archive with a static
# binary for each Linux machine (x86_64, aarch64, armv7, i686, riscv64), which
# runs on any distribution, and the Windows x86-64 archive, all into
# build/packages/ with a SHA256SUMS file. Installs with apt-get first what the
# builds need and the machine lacks.
#
#   bash scripts/release.sh
#
# The packages are built by dpkg-buildpackage from debian/, and the static
# binaries by the static-* CMake presets, all hardened and reproducible: the
# same commit gives the same bytes in any directory at any time, since every
# timestamp is the commit's (SOURCE_DATE_EPOCH).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

machines=(amd64 arm64 armhf i386)
# The static archives, by the name each machine goes by outside Debian, and
# the Debian architecture whose cross compiler builds it.
static_machines=(x86_64:amd64 aarch64:arm64 armv7:armhf i686:i386 riscv64:riscv64)
build_machine=$(dpkg --print-architecture)

need_packages git cmake make ninja-build g++ dpkg-dev debhelper g++-mingw-w64-x86-64-posix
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
    needed+=("g++-$(dpkg-architecture -a "$machine" -qDEB_HOST_GNU_TYPE 2> /dev/null)")
done
need_architectures "${machines[@]}"
need_packages "${needed[@]}"

git rev-parse --verify -q HEAD > /dev/null ||
    { echo "$0: builds from a git checkout with at least one commit" >&2; exit 1; }
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
# The tests run on every platform in CI (bash .ci/run), and in a package build
# of their own there; the release's builds leave them out (the nocheck option
# and build profile), which also spares it the other machines' test libraries.
export DEB_BUILD_OPTIONS=nocheck
version=$(dpkg-parsechangelog -S Version)
packages=build/packages
rm -rf "$packages" build/deb
mkdir -p "$packages" build/deb

# dpkg-buildpackage builds inside the source tree and writes its packages
# next to it, so it works on a copy of the commit's files under build/deb.
tree=build/deb/age-report-$version
mkdir "$tree"
git archive --format=tar HEAD | tar -x -C "$tree"
for machine in "${machines[@]}"; do
    echo "=== age-report_${version}_$machine.deb"
    # The build log is kept beside the package, for blhc to check its flags.
    (cd "$tree" && dpkg-buildpackage --build=binary --no-sign --build-profiles=nocheck \
        --host-arch="$machine") 2>&1 |
        tee "build/deb/age-report_${version}_$machine.build"
    mv "build/deb/age-report_${version}_$machine.deb" "$packages/"
done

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

rm -rf build/static
for pair in "${static_machines[@]}"; do
    name=age_report-$version-${pair%%:*}-linux
    echo "=== $name.tar.gz"
    # Built in the commit's tree, as the packages are, so that the paths the
    # build maps out of the binary are the same in every release.
    (cd "$tree" && cmake --workflow --preset "static-${pair%%:*}")
    cmake --install "$tree/build/static-${pair%%:*}" --prefix "build/static/$name" --strip
    pack_reproducibly "build/static/$name" "$packages/$name.tar.gz"
done

echo "=== Windows archive"
cmake --workflow --preset win64-zip
# CPack's working copy of the archive's files, which is no part of the release.
rm -rf "$packages/_CPack_Packages"

(cd "$packages" && sha256sum -- *.deb *.tar.gz *.zip > SHA256SUMS && cat SHA256SUMS)
