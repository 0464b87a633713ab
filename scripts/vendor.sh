# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

# Sourced by build-windows and build-web (and release): finds the
# third-party source archives, checks them, and builds libraries from them
# once into a cache that later checkouts on the same machine share.
#
#   vendor_archives SCRIPT DIR NAME...   checks NAME... in DIR against
#                                        third_party/vendor.sha256; sets
#                                        $archives
#   vendor_build SCRIPT PLATFORM RECIPE [HELPER...]
#                                        runs the function RECIPE (given a
#                                        scratch folder, the install prefix and
#                                        a log folder) once for these archives
#                                        and this recipe; sets $prefix. The
#                                        text of the HELPER functions it calls,
#                                        the files in $vendor_inputs and the
#                                        --version of each of $vendor_tools go
#                                        into the key too.
#   vendor_unpack ARCHIVE DIR            unpacks an archive of $archives into
#                                        DIR, without its top folder
#   vendor_debian_patches LIBRARY DEBIAN DIR LOG
#                                        applies the patch series of Debian's
#                                        packaging DEBIAN (an archive of
#                                        $archives) to LIBRARY's source in DIR
#
# Each line a script prints on failure starts with its own name (SCRIPT).

vendor_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
vendor_sums=$vendor_root/third_party/vendor.sha256

# The source archives, named once: moving to another release changes the
# name here, its sum in third_party/vendor.sha256 and, where a patch no
# longer applies, the patch (docs/upgrading.md).
vendor_allegro=allegro-5.2.8.0.tar.gz
vendor_freetype=freetype_2.12.1+dfsg.orig.tar.xz
vendor_sdl=libsdl2_2.26.5+dfsg.orig.tar.gz
# Debian's packaging of the two it ships: the fixes Debian carries for them,
# security fixes among them, are its patch series.
vendor_freetype_debian=freetype_2.12.1+dfsg-5+deb12u4.debian.tar.xz
vendor_sdl_debian=libsdl2_2.26.5+dfsg-1.debian.tar.xz
# The patches of those series the builds leave out, each with its reason.
vendor_left_out=$vendor_root/third_party/debian-patches-left-out
# FreeType is configured rather than patched by the project: its options and
# modules come from the headers here (ft-headers.h says how), given to its
# sources as these flags.
vendor_freetype_config=$vendor_root/third_party/freetype
vendor_freetype_flags="-I$vendor_freetype_config -imacros $vendor_freetype_config/ft-headers.h"

vendor_die() { echo "$1: $2" >&2; exit 1; }

# The archive folder: the one given, else $DUNMARROW_VENDOR_DIR, else
# ../shared/vendor beside the checkout.
vendor_archive_dir() {
    echo "${1:-${DUNMARROW_VENDOR_DIR:-$vendor_root/../shared/vendor}}"
}

vendor_archives() {
    local script=$1 dir=$2 name
    shift 2
    [ -d "$dir" ] || vendor_die "$script" "no archive folder $dir"
    archives=$(cd "$dir" && pwd)
    vendor_selected=""
    for name in "$@"; do
        [ -f "$archives/$name" ] || vendor_die "$script" "$name is not in $archives"
        vendor_selected+=$(grep -F "  $name" "$vendor_sums")$'\n'
    done
    (cd "$archives" && printf %s "$vendor_selected" | sha256sum --quiet -c - >/dev/null 2>&1) ||
        vendor_die "$script" "the archives in $archives do not match third_party/vendor.sha256"
}

# The cache key covers everything the libraries are made from: the archives'
# sums, the recipe's own text, the toolchain files it names and the
# compilers' versions. A changed input gets a new folder; nothing stale is
# ever reused.
vendor_build() {
    local script=$1 platform=$2 recipe=$3 cache key work
    shift 3
    # Without a home (some CI runners), the cache stays in the checkout.
    cache=${XDG_CACHE_HOME:-${HOME:+$HOME/.cache}}
    cache=${cache:-$vendor_root/build-cache}/dunmarrow
    key=$( {
        printf %s "$vendor_selected"
        declare -f "$recipe" "$@"
        for file in "${vendor_inputs[@]}"; do cat "$file"; done
        # sed reads to the end: head would close the pipe while the tool
        # still writes, and the tool's broken pipe would fail the script.
        for tool in "${vendor_tools[@]}"; do "$tool" --version 2>&1 | sed -n 1p; done
    } | sha256sum | cut -c1-16)
    prefix=$cache/$platform-$key/prefix
    [ -f "$cache/$platform-$key/done" ] && return 0

    mkdir -p "$cache"
    # One build at a time for a key; whoever waited finds it done.
    exec 9>"$cache/$platform-$key.lock"
    flock 9
    if [ ! -f "$cache/$platform-$key/done" ]; then
        echo "== building the $platform libraries into $cache/$platform-$key"
        work=$(mktemp -d "$cache/$platform-$key.work.XXXXXX")
        rm -rf "$cache/$platform-$key"
        mkdir -p "$cache/$platform-$key/logs"
        if ! "$recipe" "$work" "$prefix" "$cache/$platform-$key/logs"; then
            rm -rf "$work"
            vendor_die "$script" "building the $platform libraries failed"
        fi
        rm -rf "$work"
        touch "$cache/$platform-$key/done"
    fi
    exec 9>&-
}

# Unpacks ARCHIVE (a name in $archives) into DIR, without the archive's own
# top folder, so a recipe reads the same whatever the release.
vendor_unpack() {
    mkdir -p "$2" && tar -xf "$archives/$1" -C "$2" --strip-components=1
}

# Applies debian/patches/series from DEBIAN to DIR in its order, without
# fuzz, but for the patches $vendor_left_out names for LIBRARY. Each patch's
# fate goes to LOG: patch's own output, then "applied: LIBRARY/NAME", or
# "left out: LIBRARY/NAME"; a patch that does not apply fails the build, so a
# new Debian update is never taken in part.
vendor_debian_patches() {
    local library=$1 debian=$2 dir=$3 log=$4 packaging name options
    packaging=$(mktemp -d)
    tar -xf "$archives/$debian" -C "$packaging" debian/patches || { rm -rf "$packaging"; return 1; }
    while read -r name options; do
        [ -n "$name" ] && [ "${name:0:1}" != "#" ] || continue
        if awk -v want="$library/$name" '$1 == want { found = 1 } END { exit !found }' \
            "$vendor_left_out"; then
            echo "left out: $library/$name" >>"$log"
            continue
        fi
        # shellcheck disable=SC2086 # a series line may give patch's options
        if ! patch ${options:--p1} --forward --fuzz=0 --no-backup-if-mismatch --reject-file=- \
            -d "$dir" -i "$packaging/debian/patches/$name" </dev/null >>"$log" 2>&1; then
            echo "$library/$name of $debian does not apply (its output: $log);" \
                 "list it in third_party/debian-patches-left-out with the reason, or mend it" >&2
            rm -rf "$packaging"
            return 1
        fi
        echo "applied: $library/$name" >>"$log"
    done <"$packaging/debian/patches/series"
    rm -rf "$packaging"
}

# Runs a build step with its output in LOG; on failure shows the log's end.
vendor_step() {
    local log=$1
    shift
    if ! "$@" >>"$log" 2>&1; then
        echo "failed: $*; the end of $log:" >&2
        tail -n 40 "$log" >&2
        return 1
    fi
}
