# Sourced by the scripts that build: makes sure the Debian packages they need
# are installed.
#
#   need_packages cmake g++
#   installs_done
#
# As root, installs the missing ones with apt-get, naming them first. As anyone
# else, stops the script with the one line of apt-get commands that would
# install them, the package lists refreshed first, as a fresh system needs.
# Without dpkg (not a Debian system) it says that it cannot check and lets the
# build try. Where AGE_REPORT_APT_LISTS names a file, the lists are refreshed
# only while it does not exist, and it is made then: the installs of one CI
# step, one script after another, refresh them once. Where
# AGE_REPORT_INSTALL_LOG names a file, apt-get's output goes there, and is
# shown only where an install fails (CI's steps, whose logs are read by people).
#
# Every script that sources this file takes --print-packages as its first
# argument, before its own: it then installs nothing and builds nothing, and
# prints the one line of commands that, run as root, would install what that
# command needs and the machine lacks, or that nothing is missing, and exits
# 0. Each need_packages and need_architectures, in the script and in the
# scripts it runs for their installs, notes what is missing instead, and
# installs_done, which each script calls at the end of its installs, prints
# it all and ends the script.
#
# Every call that changes what is installed waits its turn when another
# program holds the package manager (an unattended upgrade, another install):
# it says so, tries again every few seconds, and gives up with one line after
# AGE_REPORT_PACKAGE_WAIT seconds (600 unless set).

# The file in which the script given --print-packages, and the scripts it
# runs, note what is missing: a line "package NAME" or "architecture NAME"
# each, or "unchecked NAME" where there is no dpkg to ask. The option is taken
# off the script's arguments here, so that the script reads the rest as usual.
printing_packages_here=false
if [[ ${1-} == --print-packages ]]; then
    shift
    printing_packages_here=true
    AGE_REPORT_PRINT_PACKAGES=$(mktemp)
    export AGE_REPORT_PRINT_PACKAGES
    trap 'rm -f "$AGE_REPORT_PRINT_PACKAGES"' EXIT
fi

# Whether this run only prints what it would install (--print-packages, given
# to this script or to the one that runs it).
printing_packages() {
    [[ -n ${AGE_REPORT_PRINT_PACKAGES-} ]]
}

# What apt-get and dpkg print when another program holds one of their locks.
package_lock_pattern='Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock (directory|the administration directory)|is locked by another process|was locked by another process'

# Runs the package manager's COMMAND... and returns its status. While it fails
# only because another program holds the package manager, which leaves
# everything as it was, waits and runs it again, saying so once a minute, for
# up to AGE_REPORT_PACKAGE_WAIT seconds; then stops the script with one line.
run_package_manager() {
    local limit=${AGE_REPORT_PACKAGE_WAIT:-600} errors status=0 busy next_word=0
    local start=$SECONDS
    errors=$(mktemp)
    for (( ; ; )); do
        status=0
        "$@" 2> "$errors" || status=$?
        busy=$(grep -m 1 -E "$package_lock_pattern" "$errors" | sed 's/^E: //') || true
        if ((status == 0)) || [[ -z $busy ]]; then
            cat "$errors" >&2
            rm -f "$errors"
            return "$status"
        fi
        if ((SECONDS - start >= limit)); then
            rm -f "$errors"
            echo "$0: gave up on $1 after waiting $limit s for the package manager, which another program still holds ($busy); run this again when it is done" >&2
            exit 1
        fi
        if ((SECONDS - start >= next_word)); then
            echo "$0: waiting for the package manager, which another program holds ($busy); $1 will run when it is free, or give up after $limit s" >&2
            next_word=$((SECONDS - start + 60))
        fi
        sleep 5
    done
}

need_packages() {
    if ! command -v dpkg-query > /dev/null; then
        if printing_packages; then
            printf 'unchecked %s\n' "$@" >> "$AGE_REPORT_PRINT_PACKAGES"
            return 0
        fi
        echo "$0: cannot check for the packages $* without dpkg; trying without" >&2
        return 0
    fi
    local missing=() package
    for package in "$@"; do
        # Scripts that install for several builds at once name a package once for each.
        [[ " ${missing[*]-} " == *" $package "* ]] && continue
        dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    if printing_packages; then
        printf 'package %s\n' "${missing[@]}" >> "$AGE_REPORT_PRINT_PACKAGES"
        return 0
    fi
    local install=(apt-get install -y --no-install-recommends "${missing[@]}")
    if ((EUID != 0)); then
        echo "$0: missing packages; as root, run: apt-get update && ${install[*]}" >&2
        exit 1
    fi
    echo "$0: installing ${missing[*]}"
    if [[ -z ${AGE_REPORT_INSTALL_LOG-} ]]; then
        refresh_and_install "${install[@]}"
        return
    fi
    # In a subshell, so that the log is shown however the install stops.
    (refresh_and_install "${install[@]}") >> "$AGE_REPORT_INSTALL_LOG" 2>&1 || {
        tail -n 30 "$AGE_REPORT_INSTALL_LOG"
        echo "$0: apt-get could not install ${missing[*]} (its output above, and in $AGE_REPORT_INSTALL_LOG)" >&2
        exit 1
    }
}

# Refreshes the package lists where they are due (AGE_REPORT_APT_LISTS, above),
# then runs the apt-get install COMMAND...
refresh_and_install() {
    if [[ -z ${AGE_REPORT_APT_LISTS-} || ! -e $AGE_REPORT_APT_LISTS ]]; then
        run_package_manager apt-get update || return
        [[ -z ${AGE_REPORT_APT_LISTS-} ]] || touch "$AGE_REPORT_APT_LISTS"
    fi
    DEBIAN_FRONTEND=noninteractive run_package_manager "$@"
}

# The end of the script's installs. With --print-packages given to this
# script, prints on standard output what the installs noted (see the top of
# this file) and ends the script with status 0: the commands to run as root,
# in one line, or that nothing is missing. Otherwise, and in a script run by
# the one given the option, does nothing.
installs_done() {
    $printing_packages_here || return 0
    local kind name architectures=() packages=() unchecked=() commands=()
    while read -r kind name; do
        case $kind in
        architecture) [[ " ${architectures[*]-} " == *" $name "* ]] || architectures+=("$name") ;;
        package) [[ " ${packages[*]-} " == *" $name "* ]] || packages+=("$name") ;;
        unchecked) [[ " ${unchecked[*]-} " == *" $name "* ]] || unchecked+=("$name") ;;
        esac
    done < "$AGE_REPORT_PRINT_PACKAGES"
    if ((${#unchecked[@]})); then
        echo "$0: without dpkg, cannot tell which of these are missing: ${unchecked[*]}"
        exit 0
    fi
    if ((${#packages[@]} == 0 && ${#architectures[@]} == 0)); then
        echo "$0: nothing to install"
        exit 0
    fi
    for name in "${architectures[@]}"; do
        commands+=("dpkg --add-architecture $name")
    done
    commands+=("apt-get update")
    ((${#packages[@]} == 0)) || commands+=("apt-get install -y --no-install-recommends ${packages[*]}")
    printf '%s' "${commands[0]}"
    printf ' && %s' "${commands[@]:1}"
    echo
    exit 0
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
    if printing_packages; then
        printf 'architecture %s\n' "${missing[@]}" >> "$AGE_REPORT_PRINT_PACKAGES"
        return 0
    fi
    if ((EUID != 0)); then
        echo "$0: as root, run: for a in ${missing[*]}; do dpkg --add-architecture \$a; done; apt-get update" >&2
        exit 1
    fi
    for arch in "${missing[@]}"; do
        run_package_manager dpkg --add-architecture "$arch"
    done
    # The lists of the new architectures are yet to be fetched.
    [[ -z ${AGE_REPORT_APT_LISTS-} ]] || rm -f "$AGE_REPORT_APT_LISTS"
}

# What the g++ builds need: the presets build with Ninja (CMakePresets.json).
build_packages=(cmake ninja-build g++ dpkg-dev)
# What the instruction and page-fault budgets need beyond those
# (bench/instruction_budgets.sh), which the test command runs too: the
# benchmark's library, valgrind, GNU time, and the cross g++ of the static
# build for 32-bit x86.
budget_packages=(libbenchmark-dev valgrind time g++-i686-linux-gnu)

# Where the roots that the scripts make with mmdebstrap take Debian's packages
# from: the mirrors of this machine's own apt sources, as a machine with a local
# mirror or a proxy expects, on a Debian machine; Debian's own elsewhere. Sets
# debian_mirror and debian_security_mirror (URIs), and mirror_options, the
# options for mmdebstrap that pass on this machine's proxy and its check of
# the archive's dates, which the roots' apt then keeps too.
find_debian_mirrors() {
    debian_mirror=http://deb.debian.org/debian
    debian_security_mirror=http://deb.debian.org/debian-security
    mirror_options=()
    local system codename uri suite option value main='' security=''
    system=$(. /etc/os-release && echo "${ID-}")
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME-}")
    [[ $system == debian && -n $codename ]] && command -v apt-get > /dev/null || return 0
    # The first source of each suite, in the order apt reads them.
    while read -r uri suite; do
        case $suite in
        "$codename") main=${main:-${uri%/}} ;;
        "$codename-security") security=${security:-${uri%/}} ;;
        esac
    done < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' 2> /dev/null)
    debian_mirror=${main:-$debian_mirror}
    debian_security_mirror=${security:-$debian_security_mirror}
    for option in Acquire::http::Proxy Acquire::https::Proxy Acquire::Check-Valid-Until Acquire::Check-Date; do
        value=$(apt-config dump --no-empty --format '%v' "$option" 2> /dev/null) || continue
        [[ -n $value ]] && mirror_options+=("--aptopt=$option \"$value\"")
    done
    return 0
}
