#!/usr/bin/env bash
# What the hardware installation of Windows 95 and 98 does with the controllers of a medium, in a
# Wine prefix (of scripts/run.sh, of scripts/matrix.sh): at its start Windows finds the cards
# built in and installs each that has no device key yet with the INF file of the medium, before
# anyone starts the setup (which then installs the software for it):
#   - the device key of the card below Enum\<enumerator>, which names its driver key
#     (Driver=ZEVISDN\000n);
#   - that driver key, controller 000n of the device class key Class\ZEVISDN (n the first number
#     free), with what the INF file writes (DevLoader, DeviceDriver, Firmware\File ...) and
#     ConfigPending=1: the setup has not configured it yet;
#   - the INF file copied into the INF directory's "other" folder, its name in InfPath, and the
#     INF directory in DevicePath, which Wine does not set;
#   - the cards built in, in the stand-in libraries' simulation file zevsim.ini: the card whose
#     device key names controller 000n in slot n (the maker's library reports the cards from
#     there, their protocols and numbers from the class key once the setup wrote them).
# A removal by the setup takes a card's device key and class key away (and renumbers those
# behind it); the next start of Windows finds the card again, if it is still built in, and
# installs it again. A card that is not named is not built in (taken out): Windows leaves a
# device key the setup left alone, and the library does not report the card.
#   scripts/win9x-hardware.sh MEDIUM_DIR [CARD...]   (WINEPREFIX set, its wineserver running)
# CARD: 1 or 2, the first or the second card of the medium's kind (default: 1; "none": no card
# is built in, the simulation file names none). The medium's
# matrix.ini (the media of the matrix) says what the cards are; without one they are the demo
# medium's R3 PCI. Prints one line for each card it installed.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
medium=${1:?medium folder}
shift
cards=("$@")
[ ${#cards[@]} -gt 0 ] || cards=(1)
[ "${cards[*]}" = none ] && cards=()
: "${WINEPREFIX:?}"

# The card facts: from matrix.ini, or the demo medium's R3 PCI.
card_value() {  # card_value KEY DEFAULT
  local value=""
  [ -f "$medium/matrix.ini" ] && value=$(sed -n "s/^$1=//p" "$medium/matrix.ini" | tr -d '\r')
  echo "${value:-$2}"
}
type=$(card_value Type 36)
display=$(card_value Display "R3 PCI")
key_name=$(card_value KeyName R3pci)
inf=$(card_value Inf r3pciset.inf)
base=$(card_value DriverBase r3cbase)
hardware_id=$(card_value HardwareId 'PCI\ZEV_R3PCI')
enumerator=$(card_value Enumerator PCI)
firmware=r3.t4
[ "$(card_value Active 1)" = 1 ] || firmware=$base.vxd
instance_of() { card_value "Instance$1" "$([ "$1" = 1 ] && echo 'ZEV_R3PCI\BUS_00&DEV_0A&FUNC_00' || echo 'ZEV_R3PCI\BUS_00&DEV_0B&FUNC_00')"; }
io_of() { card_value "IoBase$1" "$([ "$1" = 1 ] && echo 0xE800 || echo 0xEC00)"; }
irq_of() { card_value "Irq$1" "$([ "$1" = 1 ] && echo 11 || echo 10)"; }

class='HKLM\System\CurrentControlSet\Services\Class\ZEVISDN'
reg_exists() { wine_fixed wine reg query "$1" </dev/null >/dev/null 2>&1; }
# The controller number (0000 ...) that a card's device key names, or "" without one.
driver_of() {
  wine_fixed wine reg query "HKLM\\Enum\\$enumerator\\$(instance_of "$1")" /v Driver </dev/null 2>/dev/null |
    tr -d '\r' | sed -n 's/^ *Driver *REG_SZ *ZEVISDN\\\([0-9]\{4\}\)$/\1/p'
}
reg_text() { printf '%s' "$1" | sed 's/\\/\\\\/g'; }   # a text as a .reg file writes it

windows=$WINEPREFIX/drive_c/windows
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
for card in ${cards[@]+"${cards[@]}"}; do
  [ -n "$(driver_of "$card")" ] && continue
  number=""
  for n in 0000 0001 0002 0003; do
    reg_exists "$class\\$n" || { number=$n; break; }
  done
  [ -n "$number" ] || { echo "no free controller of class ZEVISDN for card $card" >&2; exit 1; }
  mkdir -p "$windows/inf/other"
  cp "$medium/$inf" "$windows/inf/other/$inf"
  cat >"$reg" <<EOF
REGEDIT4

[HKEY_LOCAL_MACHINE\\Enum\\$enumerator\\$(instance_of "$card")]
"Class"="ZEVISDN"
"Driver"="ZEVISDN\\\\$number"
"DeviceDesc"="ZEV ISDN-Controller $display"
"HardwareID"="$(reg_text "$hardware_id")"
"Mfg"="ZEV"

[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\Class\\ZEVISDN]
@="ZEV ISDN-Controller"
"Icon"="-5"

[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\Class\\ZEVISDN\\$number]
"DriverDesc"="ZEV ISDN-Controller $display"
"ProviderName"="ZEV"
"MatchingDeviceId"="$(reg_text "$hardware_id")"
"InfPath"="$inf"
"InfSection"="$key_name.InstallPath"
"DevLoader"="*CONFIGMG"
"DeviceDriver"="$base.vxd"
"SetupDir"="C:\\\\ZEV\\\\ISDN"
"ConfigPending"=dword:00000001

[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\Class\\ZEVISDN\\$number\\Firmware]
"File"="$firmware"

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]
"DevicePath"="C:\\\\WINDOWS\\\\INF"
EOF
  wine_fixed wine regedit /s "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1
  if [ -z "$(driver_of "$card")" ]; then
    echo "the hardware installation of card $card ($display) failed (registry import)" >&2
    exit 1
  fi
  echo "Windows installed card $card ($display, controller $number of class ZEVISDN, ConfigPending=1)"
done

# The cards built in, each at the slot of the controller its device key names.
{
  echo "; The machine (scripts/win9x-hardware.sh): the $display cards built in and installed by the"
  echo "; hardware installation of Windows. Their configuration is the class key's."
  for card in ${cards[@]+"${cards[@]}"}; do
    number=$(driver_of "$card")
    [ -n "$number" ] || continue
    printf '[Slot%d]\nType=%s\nIoBase=%s\nIrq=%s\n' "$((10#$number))" "$type" "$(io_of "$card")" "$(irq_of "$card")"
  done
} >"$windows/zevsim.ini"
