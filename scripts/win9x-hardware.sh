#!/usr/bin/env bash
# What the hardware installation of Windows 95 and 98 does with the demo controller, the R3 PCI
# (a Plug and Play card), in a Wine prefix of scripts/run.sh: Windows finds the card at its
# start and, when the card has no device key yet, installs it with the INF file of the medium
# before anyone starts the setup (which then installs the software for it):
#   - the device key of the card below Enum\PCI, which names its driver key (Driver=ZEVISDN\0000);
#   - that driver key, controller 0000 of the device class key Class\ZEVISDN, with what the INF
#     file writes (DevLoader, DeviceDriver, Firmware\File ...) and ConfigPending=1: the setup has
#     not configured it yet;
#   - the INF file copied into the INF directory's "other" folder, its name in InfPath, and the
#     INF directory in DevicePath, which Wine does not set;
#   - the card itself, in the stand-in libraries' simulation file zevsim.ini (the maker's library
#     reports it from there; its protocol and numbers from the class key once the setup wrote them).
# A removal by the setup takes the device key and the class key away; the next start of Windows
# (the next run) finds the card again and installs it again.
#   scripts/win9x-hardware.sh MEDIUM_DIR     (WINEPREFIX set, its wineserver running)
# Prints one line when it installed the card, nothing when the card was installed already.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
medium=${1:?medium folder}
: "${WINEPREFIX:?}"

device='HKLM\Enum\PCI\ZEV_R3PCI\BUS_00&DEV_0A&FUNC_00'
if wine_fixed wine reg query "$device" /v Driver </dev/null >/dev/null 2>&1; then
  exit 0
fi

windows=$WINEPREFIX/drive_c/windows
mkdir -p "$windows/inf/other"
cp "$medium/r3pciset.inf" "$windows/inf/other/r3pciset.inf"

# The card: slot 0 of the simulation, an R3 PCI (type 36) at the I/O address and interrupt that
# the PCI BIOS gave it.
cat >"$windows/zevsim.ini" <<'EOF'
; The machine of the demo (scripts/win9x-hardware.sh): an R3 PCI card in a PCI slot, installed
; by the hardware installation of Windows. Its configuration is the class key's.
[Slot0]
Type=36
IoBase=0xE800
Irq=11
EOF

reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
cat >"$reg" <<'EOF'
REGEDIT4

[HKEY_LOCAL_MACHINE\Enum\PCI\ZEV_R3PCI\BUS_00&DEV_0A&FUNC_00]
"Class"="ZEVISDN"
"Driver"="ZEVISDN\\0000"
"DeviceDesc"="ZEV ISDN-Controller R3 PCI"
"HardwareID"="PCI\\ZEV_R3PCI"
"Mfg"="ZEV"

[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\Class\ZEVISDN]
@="ZEV ISDN-Controller"
"Icon"="-5"

[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\Class\ZEVISDN\0000]
"DriverDesc"="ZEV ISDN-Controller R3 PCI"
"ProviderName"="ZEV"
"MatchingDeviceId"="PCI\\ZEV_R3PCI"
"InfPath"="r3pciset.inf"
"InfSection"="R3pci.InstallPath"
"DevLoader"="*CONFIGMG"
"DeviceDriver"="r3cbase.vxd"
"SetupDir"="C:\\ZEV\\ISDN"
"ConfigPending"=dword:00000001

[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\Class\ZEVISDN\0000\Firmware]
"File"="r3.t4"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion]
"DevicePath"="C:\\WINDOWS\\INF"
EOF
wine_fixed wine regedit /s "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1
if ! wine_fixed wine reg query "$device" /v Driver </dev/null >/dev/null 2>&1; then
  echo "the hardware installation of the demo card failed (registry import)" >&2
  exit 1
fi
echo "Windows installed the demo card (R3 PCI, controller 0000 of class ZEVISDN, ConfigPending=1)"
