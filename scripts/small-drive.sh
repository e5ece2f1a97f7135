#!/usr/bin/env bash
# Runs a command with a small drive of its own, for the tests of a full disk:
#   small-drive.sh SIZE COMMAND [ARGS...]
# A tmpfs of SIZE (as mount takes it: 64k, 12m) is mounted in a private mount namespace
# (unshare -m; as a user without mount rights inside a user namespace of its own, unshare -rm),
# so nothing outside sees it and it goes when the command ends. Its folder is passed on in
# ZEV_SMALL_DRIVE, which own-prefix.sh maps as drive S: of the test's prefix.
set -eu
size=${1:?size}
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/zev-small-drive.XXXXXX")
trap 'rmdir "$dir" 2>/dev/null || true' EXIT
export ZEV_SMALL_DRIVE=$dir
namespaces=-m
[ "$(id -u)" -eq 0 ] || namespaces=-rm
set +e
unshare $namespaces --propagation private sh -c 'mount -t tmpfs -o "size=$0" tmpfs "$ZEV_SMALL_DRIVE" || exit 97; exec "$@"' "$size" "$@"
status=$?
set -e
[ "$status" -eq 97 ] && echo "small-drive: no tmpfs of $size could be mounted (unshare $namespaces)" >&2
exit "$status"
