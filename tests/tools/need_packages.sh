#!/usr/bin/env bash
# Makes sure that each named command exists, installing its Debian package
# when it is missing; fails, naming the packages, when that cannot be done.
#
#   tests/tools/need_packages.sh COMMAND=PACKAGE [COMMAND=PACKAGE ...]
#
# e.g. tests/tools/need_packages.sh clang++=clang groff=groff-base
set -euo pipefail

missing_packages=()
missing_commands=()
for pair in "$@"; do
    command="${pair%%=*}"
    package="${pair#*=}"
    if ! command -v "$command" >/dev/null 2>&1; then
        missing_commands+=("$command")
        missing_packages+=("$package")
    fi
done
[ ${#missing_packages[@]} -eq 0 ] && exit 0

echo "installing ${missing_packages[*]} for ${missing_commands[*]}"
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
for command in "${missing_commands[@]}"; do
    if ! command -v "$command" >/dev/null 2>&1; then
        echo "$command still missing after installing ${missing_packages[*]}" >&2
        exit 1
    fi
done
