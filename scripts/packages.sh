# Sourced by the scripts that build: makes sure the Debian packages they need
# are installed.
#
#   need_packages cmake g++
#
# As root, installs the missing ones with apt-get. As anyone else, stops the
# script with the one line of apt-get commands that would install them, the
# package lists refreshed first, as a fresh system needs. Without dpkg (not a
# Debian system) it says that it cannot check and lets the build try.

need_packages() {
    if ! command -v dpkg-query > /dev/null; then
        echo "$0: cannot check for the packages $* without dpkg; trying without" >&2
        return 0
    fi
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    local install=(apt-get install -y --no-install-recommends "${missing[@]}")
    if ((EUID != 0)); then
        echo "$0: missing packages; as root, run: apt-get update && ${install[*]}" >&2
        exit 1
    fi
    apt-get update
    DEBIAN_FRONTEND=noninteractive "${install[@]}"
}

# Makes sure dpkg takes packages of the named foreign architectures (for
# their libraries, which dpkg-shlibdeps reads when it cross-builds a package):
#
#   need_architectures arm64 armhf
#
# As root, adds the missing ones and has the next need_packages refresh apt's
# lists; as anyone else, stops the script with the commands to run as root.
need_architectures() {
    local missing=() arch
    for arch in "$@"; do
        [[ $arch == "$(dpkg --print-architecture)" ]] && continue
        dpkg --print-foreign-architectures | grep -qx "$arch" || missing+=("$arch")
    done
    ((${#missing[@]})) || return 0
    if ((EUID != 0)); then
        echo "$0: as root, run: for a in ${missing[*]}; do dpkg --add-architecture \$a; done; apt-get update" >&2
        exit 1
    fi
    for arch in "${missing[@]}"; do
        dpkg --add-architecture "$arch"
    done
}

# What the g++ builds need; cmake only recommends make, which a lean
# install leaves out.
build_packages=(cmake make g++ dpkg-dev)
