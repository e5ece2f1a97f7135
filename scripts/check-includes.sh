#!/usr/bin/env bash
# Checks the rooms' include lines against the house rules (the arrows run down):
#   - nothing in model/, registry/, sysconfig/ or infra/ includes a file of app/ outside
#     app/services/ (boxes, wait window, pumps, first-page marker: the one door upward);
#   - registry/ includes nothing but infra/ (and itself);
#   - infra/ includes nothing of sysconfig/ or app/, and of model/ only the controller info
#     object and the type table (the message lookup and the lists ask them).
# Prints every line that breaks a rule and exits 1 if there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

broken=0
report() { echo "include rule broken ($1): $2"; broken=1; }

# The project's includes of one room: "file:line:included path" for every #include "x/y".
includes_of() {
  grep -rHn --include='*.cpp' --include='*.h' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$1" |
    sed -E 's/^([^:]+:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1 \2/'
}

for room in model registry sysconfig infra; do
  while read -r where path; do
    case $path in
      app/services/*) ;;
      app/*) report "only app/services/ is open to the rooms below app/" "$where includes $path" ;;
    esac
  done < <(includes_of "$room")
done

while read -r where path; do
  case $path in
    infra/* | registry/*) ;;
    */*) report "registry/ builds on infra/ only" "$where includes $path" ;;
  esac
done < <(includes_of registry)

while read -r where path; do
  case $path in
    sysconfig/* | app/*) report "infra/ is the ground floor" "$where includes $path" ;;
    model/controllerinfo.h | model/ctrltypes.h) ;;
    model/*) report "infra/ asks model/ only for the controller info object and the type table" "$where includes $path" ;;
  esac
done < <(includes_of infra)

if [ "$broken" -eq 0 ]; then
  echo "include rules hold"
fi
exit "$broken"
