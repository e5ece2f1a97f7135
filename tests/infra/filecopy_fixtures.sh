#!/bin/sh
# Makes the packed fixtures of the copy engine's tests in the build tree:
#   filecopy_fixtures.sh <plain file> <output folder>
# driver.sy_       the plain file packed in the Windows compress format (SZDD) by mscompress
# truncated.sy_    the packed file without its last 40 bytes
# wronglength.sy_  the packed file whose header announces 7 bytes more than it holds
set -e
plain=$1
out=$2
mkdir -p "$out"
cp "$plain" "$out/driver.sys"
rm -f "$out/driver.sys_" "$out/driver.sy_"
(cd "$out" && mscompress driver.sys > /dev/null && mv driver.sys_ driver.sy_)
packed="$out/driver.sy_"
size=$(wc -c < "$packed")
head -c $((size - 40)) "$packed" > "$out/truncated.sy_"
length=$(wc -c < "$plain")
length=$((length + 7))
{
  head -c 10 "$packed"
  # the expanded length, 32 bits little-endian, as octal escapes for printf
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((length & 255)) $(((length >> 8) & 255)) $(((length >> 16) & 255)) $(((length >> 24) & 255)))"
  tail -c +15 "$packed"
} > "$out/wronglength.sy_"
