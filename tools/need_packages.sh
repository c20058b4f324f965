#!/usr/bin/env bash
# Makes sure that each named command or file exists, installing its Debian
# package when it is missing; fails, naming the packages, when that cannot be
# done.
#
#   tools/need_packages.sh NEED=PACKAGE [NEED=PACKAGE ...]
#
# NEED is a command looked up on the PATH, or, when it holds a slash, a file
# or directory that must exist (a library's header or its sources, which no
# command stands for), e.g.
#
#   tools/need_packages.sh clang++=clang groff=groff-base \
#       /usr/include/gtest/gtest.h=libgtest-dev /usr/src/googletest=googletest
#
# A package that an installed package already provides is never installed
# over it: a Node.js that brings its own npm declares "Provides: npm", and
# Debian's npm would remove it. A need such a package leaves missing fails,
# naming the package that provides it.
set -euo pipefail

present() {
    if [[ "$1" == */* ]]; then
        [ -e "$1" ]
    else
        command -v "$1" >/dev/null 2>&1
    fi
}

# The installed package that declares "Provides: $1", if any.
provider_of() {
    command -v dpkg-query >/dev/null 2>&1 || return 0
    dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Provides}\n' 2>/dev/null |
        awk -v wanted="$1" '$1 ~ /^ii/ {
            for (i = 3; i <= NF; i++) {
                name = $i; sub(/[(,].*/, "", name)
                if (name == wanted) { print $2; exit }
            }
        }'
}

missing_packages=()
missing_needs=()
for pair in "$@"; do
    need="${pair%%=*}"
    package="${pair#*=}"
    present "$need" && continue
    provider="$(provider_of "$package")"
    if [ -n "$provider" ]; then
        echo "$need is missing, but the installed package $provider provides $package:" \
            "repair $provider rather than install $package over it" >&2
        exit 1
    fi
    missing_needs+=("$need")
    # One package may stand for several needs.
    [[ " ${missing_packages[*]} " == *" $package "* ]] || missing_packages+=("$package")
done
[ ${#missing_packages[@]} -eq 0 ] && exit 0

echo "installing ${missing_packages[*]} for ${missing_needs[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
# Several make targets may install at once: one apt run at a time, each
# waiting for dpkg's own lock rather than failing on it.
exec 9>"${TMPDIR:-/tmp}/talvik-apt.lock"
flock 9
apt_options=(-o DPkg::Lock::Timeout=900)
if ! { "${sudo_cmd[@]}" apt-get "${apt_options[@]}" update -qq &&
       DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get "${apt_options[@]}" install -y -qq --no-install-recommends \
           "${missing_packages[@]}" >/dev/null; }; then
    echo "could not install the Debian packages ${missing_packages[*]}: install them and run again" >&2
    exit 1
fi
for need in "${missing_needs[@]}"; do
    if ! present "$need"; then
        echo "$need still missing after installing ${missing_packages[*]}" >&2
        exit 1
    fi
done
