# Sourced by the scripts that build: makes sure the Debian packages they need
# are installed.
#
#   need_packages cmake g++
#
# As root, installs the missing ones with apt-get. As anyone else, stops the
# script with the one apt-get line that would install them. Without dpkg (not
# a Debian system) it says that it cannot check and lets the build try.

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
        echo "$0: missing packages; as root, run: ${install[*]}" >&2
        exit 1
    fi
    apt-get update
    DEBIAN_FRONTEND=noninteractive "${install[@]}"
}

# What the g++ builds need; cmake only recommends make, which a lean
# install leaves out.
build_packages=(cmake make g++)
