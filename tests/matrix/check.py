"""The checker of the matrix: judges a cell from outside, by what the machine holds after it,
against what the machine is to hold by the life of the controller (tests/matrix/life.py):

  - the exit code of the setup and the end of its log (the exit code written there), and the
    message of a refusal;
  - every key and value of the product's registry layout (the software key and its controllers,
    the services and their parameters, the event sources, the uninstall entry; on the Windows 95
    family the device class key, its controllers and the cards' device keys), computed here from
    the controllers the machine holds, and nothing else of the product;
  - the services (sc query): there while a controller is installed, running after a restart;
  - every installed file with its checksum (the medium's file, a compressed one expanded here,
    the passive driver's variant of the protocol, the backup of a file the installation replaced
    as that file was before), and no file of the product left after the last removal;
  - every shortcut of the program group, read with lnkinfo (target, arguments, working directory,
    icon);
  - the text of every controller information page that the run showed (the report in the log);
  - a diff against the machine before the action: outside the product's keys and files nothing
    changed (a run that is to change nothing changes nothing at all).
The expectations are written from the layout the setup is built to (medium/README.md and the
product's documentation), not taken from the program: where they differ, the cell fails.
"""
import configparser
import os
import re
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import life  # noqa: E402
import machine  # noqa: E402

runreport = machine.runreport
ROOT = machine.ROOT

ANY = object()          # a value whose data is not foretold (written by Wine or a stand-in at run time)
OPTIONAL = object()     # a value that may be there or not, with any data

INSTALL_DIR = life.INSTALL_DIR
SOFT_ROOT = "SOFTWARE\\ZEV\\ISDN"
SERVICES = "SYSTEM\\CurrentControlSet\\Services"
CLASS_KEY = SERVICES + "\\Class\\ZEVISDN"
UNINSTALL = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZEV ISDN"
GROUP_ORDER = "SYSTEM\\CurrentControlSet\\Control\\ServiceGroupOrder"
SESSION_MANAGER = "SYSTEM\\CurrentControlSet\\Control\\Session Manager"
PROTOCOLS = ["DSS1", "CT1", "VN3", "NI1", "AUSTEL", "5ESS", "1TR6", "GSM"]
# Types with a serial number and with an I/O address and interrupt (the type table).
SERIAL_NUMBER_TYPES = {18, 32, 36, 35, 38}
IO_AND_IRQ_TYPES = {16, 18, 17, 24, 26, 27, 25, 32, 36, 35}
# The base display name of a type: the shortcuts' prefix.
BASE_DISPLAY = {36: "R3", 32: "R3", 35: "R3 PCMCIA", 38: "R3 USB", 27: "KORVO!Card PCI", 90: "Nordel DataLink"}
NT_PARAM_FLAG_TYPES = {16, 18, 24, 32, 90}
GROUP_NT4 = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\ZEV ISDN"
GROUP_USER = "C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\ZEV ISDN"
# What Wine itself writes into a service's key when it creates the service.
WINE_SERVICE_VALUES = {"ObjectName": ("REG_SZ", "LocalSystem"), "PreshutdownTimeout": ANY}


def dword(n):
    return ("REG_DWORD", "0x%x" % (n & 0xFFFFFFFF))


def sz(text):
    return ("REG_SZ", text)


def multi(*texts):
    return ("REG_MULTI_SZ", "\\0".join(texts))


def join(*parts):
    return "\\".join(parts)


# ---- Files

def szdd_expand(data):
    """The content of a file in the Windows compress format (SZDD)."""
    if data[:8] != b"SZDD\x88\xf0\x27\x33":
        return data
    length = struct.unpack("<I", data[10:14])[0]
    window = bytearray(b" " * 4096)
    pos = 4096 - 16
    out = bytearray()
    i = 14
    while i < len(data) and len(out) < length:
        flags = data[i]
        i += 1
        for bit in range(8):
            if i >= len(data) or len(out) >= length:
                break
            if flags & (1 << bit):
                c = data[i]
                i += 1
                out.append(c)
                window[pos] = c
                pos = (pos + 1) & 4095
            else:
                if i + 1 >= len(data):
                    break
                lo, hi = data[i], data[i + 1]
                i += 2
                match = lo | ((hi & 0xF0) << 4)
                for k in range((hi & 0x0F) + 3):
                    c = window[(match + k) & 4095]
                    out.append(c)
                    window[pos] = c
                    pos = (pos + 1) & 4095
    return bytes(out[:length])


def md5_of(data):
    import hashlib
    return hashlib.md5(data).hexdigest()


class Medium:
    """What the medium of a cell installs: its copy list, read here from its setup.ini."""

    def __init__(self, folder):
        self.folder = folder
        ini = configparser.ConfigParser(interpolation=None, strict=False)
        ini.optionxform = str
        with open(os.path.join(folder, "setup.ini"), encoding="latin-1") as f:
            ini.read_string(f.read())
        self.sections = [s.strip() for s in ini["Setup"]["Sections"].split(",") if s.strip()]
        self.entries = []   # (section, source, target, backup)
        for section in self.sections:
            for source, line in ini[section].items():
                fields = line.split(",")
                target = fields[0] or source
                backup = len(fields) > 5 and fields[5].strip() == "1"
                self.entries.append((section, source, target, backup))

    def content(self, source):
        """The content a file of the medium has once installed (a compressed one expanded)."""
        for name in os.listdir(self.folder):
            if name.lower() == source.lower():
                with open(os.path.join(self.folder, name), "rb") as f:
                    return szdd_expand(f.read())
        return None


# ---- The model

class Model:
    """The life of one kind on one system: what the machine holds after each step."""

    def __init__(self, kind, system, box):
        self.kind = kind
        self.system = system
        self.box = box
        self.win9x = life.is_win9x(system)
        self.medium = Medium(kind.medium)
        self.baseline = None           # the snapshot before the first installation
        self.baseline_files = {}       # checksums of the files a backup is to hold
        self.installed_before = False
        self.adapter = (0, 0)          # the resources in the PC Card adapter's key
        self.load_service_running = False

    # ---- The steps

    def note_before(self, cell):
        """Before the setup of a cell runs: the machine before the first installation is the
        baseline, with the files that a backup is to hold as they are then."""
        if self.baseline is not None:
            return
        # The baseline stays with the chain: the cells' own snapshots go once they are judged.
        self.baseline = os.path.join(os.path.dirname(cell), "baseline")
        shutil.rmtree(self.baseline, ignore_errors=True)
        shutil.copytree(os.path.join(cell, "before"), self.baseline)
        files = {("C:\\" + rel.replace("/", "\\")).lower(): rel for rel in runreport.read_files(self.baseline)}
        for section, _, target, backup in self.medium.entries:
            if backup:
                path = self.target_path(section, target).lower()
                rel = files.get(path)
                self.baseline_files[path] = self.box.md5("C:\\" + rel.replace("/", "\\")) if rel else None

    def judge(self, step, code, cell, restarted):
        faults = []
        if step.writes:
            self.adapter = self.resources(step.writes, step.controllers[step.writes])
        before = os.path.join(cell, "before")
        after = os.path.join(cell, "after")
        log_path = os.path.join(cell, "zev.log")
        log = runreport.read_lines(log_path) if os.path.exists(log_path) else []
        faults += self.check_exit(step, code, log)
        reg_before, reg_after = runreport.read_registry(before), runreport.read_registry(after)
        installed = bool(step.controllers)
        if step.nothing_changes:
            faults += self.check_unchanged(before, after)
        faults += self.check_registry(step, reg_before, reg_after, restarted)
        faults += self.check_files(step, before, after)
        if installed:
            faults += self.check_shortcuts(step)
        if not self.win9x:
            faults += self.check_services(step, restarted)
        faults += self.check_reports(step, log)
        self.installed_before = installed
        if faults:
            return "fails", "; ".join(faults[:6]) + (" (and %d more)" % (len(faults) - 6) if len(faults) > 6 else "")
        return "works", self.exception_note(step)

    def exception_note(self, step):
        if self.system == "nt351" and step.action in ("install", "second", "again"):
            return "Wine's Program Manager makes no item with arguments"
        return ""

    # ---- Exit code, log, refusal

    def check_exit(self, step, code, log):
        faults = []
        if code != step.exit_code:
            faults.append("exit code %s, not %s" % (code, step.exit_code))
            shown = [l for l in log if re.match(r"^Antwort (Frage|Meldung) ", l) or "Ende des Laufs" in l]
            if shown:
                faults.append(shown[-1][:160])
        ends = [l for l in log if l.startswith("Unbeaufsichtigt: Ende mit ")]
        if not ends or ends[-1] != "Unbeaufsichtigt: Ende mit %s" % code:
            faults.append("the log does not end with the exit code")
        refused = [l for l in log if re.match(r"^Antwort Meldung %d: OK " % (step.refusal or 0), l)]
        if step.refusal and not refused:
            faults.append("no message %d was shown" % step.refusal)
        unanswered = [l for l in log if "nicht in der Datei, sichere Antwort" in l]
        if unanswered:
            faults.append("a question the answer file does not answer: " + unanswered[0][:120])
        return faults

    def check_unchanged(self, before, after):
        faults = []
        rb, ra = runreport.read_registry(before), runreport.read_registry(after)
        for key in sorted(set(rb) | set(ra)):
            if key.lower().startswith(SESSION_MANAGER.lower()) or self.volatile_key(key):
                continue
            if rb.get(key) != ra.get(key):
                faults.append("the registry changed: " + key)
                break
        fb, fa = runreport.read_files(before), runreport.read_files(after)
        changed = [f for f in set(fb) | set(fa) if fb.get(f) != fa.get(f) and not self.volatile_file(f)]
        if changed:
            faults.append("files changed: " + ", ".join(sorted(changed)[:3]))
        return faults

    # ---- Registry

    def product_key(self, key):
        """A key of the product's layout (compared whole), as opposed to the rest of the registry."""
        k = key.lower()
        kind = self.kind
        prefixes = [SOFT_ROOT.lower(), "software\\zev", UNINSTALL.lower()]
        if self.win9x:
            prefixes += [CLASS_KEY.lower(), ("enum\\" + kind.enumerator).lower()]
        else:
            for name in [kind.base, kind.base + "1", "ZEVLoad", "Eventlog\\System\\" + kind.base,
                         "Eventlog\\Application\\ZEVLoad", "Pcmcia\\Database\\ZEV ISDN"]:
                prefixes.append(join(SERVICES, name).lower())
        return any(k == p or k.startswith(p + "\\") for p in prefixes)

    def volatile_key(self, key):
        """Keys that Wine itself changes while programs run, and on a machine without the PC Card
        service's database the database key that the PC Card's installation makes (it is the
        system's, and stays)."""
        k = key.lower()
        if not self.box.pcmcia_database and k in (join(SERVICES, "Pcmcia").lower(), join(SERVICES, "Pcmcia", "Database").lower()):
            return True
        return k.startswith("system\\currentcontrolset\\services\\eventlog\\application\\") and "zev" not in k

    def check_registry(self, step, rb, ra, restarted):
        faults = []
        expected = self.expected_registry(step, ra)
        actual = {k: v for k, v in ra.items() if self.product_key(k)}
        lower_actual = {k.lower(): k for k in actual}
        lower_expected = {k.lower(): k for k in expected}
        for lk in sorted(set(lower_expected) - set(lower_actual)):
            faults.append("key missing: " + lower_expected[lk])
        for lk in sorted(set(lower_actual) - set(lower_expected)):
            faults.append("key left or not foreseen: " + lower_actual[lk])
        for lk in sorted(set(lower_actual) & set(lower_expected)):
            faults += compare_values(lower_actual[lk], expected[lower_expected[lk]], actual[lower_actual[lk]])
        # The load order group: the product's group before TDI, once, while installed; after the
        # last removal the list as it was.
        faults += self.check_group_order(step, rb, ra)
        # Nothing else of the registry changed but what the restart renames and the hardware of
        # the Windows 95 family (the simulation's own keys are the product's device keys).
        for key in sorted(set(rb) | set(ra), key=str.lower):
            if self.product_key(key) or key.lower() == GROUP_ORDER.lower() or self.volatile_key(key):
                continue
            if key.lower() == SESSION_MANAGER.lower():
                pending = ra.get(key, {}).get("PendingFileRenameOperations")
                if pending and restarted:
                    faults.append("renames left after the restart: " + pending[1][:100])
                elif pending and step.nothing_changes:
                    faults.append("a rename at the next restart by a run that changes nothing")
                continue
            if rb.get(key) != ra.get(key):
                faults.append("changed outside the product: " + key)
        return faults

    def check_group_order(self, step, rb, ra):
        if self.win9x:
            return []
        before = rb.get(GROUP_ORDER, {}).get("List", ("", ""))[1]
        after = ra.get(GROUP_ORDER, {}).get("List", ("", ""))[1]
        base = runreport.read_registry(self.baseline).get(GROUP_ORDER, {}).get("List", ("", ""))[1]
        entries = after.split("\\0") if after else []
        if step.controllers:
            if entries.count("ZEV CAPI") != 1:
                return ["the load order group is %d times in the list" % entries.count("ZEV CAPI")]
            rest = [e for e in entries if e != "ZEV CAPI"]
            if "\\0".join(rest) != base:
                return ["the group order list lost or gained other entries: '%s'" % after]
            i = entries.index("ZEV CAPI")
            if i + 1 >= len(entries) or entries[i + 1] != "TDI":
                return ["the load order group is not before TDI: '%s'" % after]
            return []
        if step.action in ("remove1", "removelast") and after != base:
            return ["the group order list is not as before the installation: '%s', was '%s'" % (after, base)]
        if step.nothing_changes and after != before:
            return ["the group order list changed"]
        return []

    def expected_registry(self, step, ra):
        return self.expected_win9x(step, ra) if self.win9x else self.expected_nt(step)

    def firmware(self, protocol):
        kind = self.kind
        p = PROTOCOLS.index(protocol)
        if kind.active:
            return "r3usa.t4" if p in (3, 5) else "r3tr6.t4" if p == 6 else "r3.t4"
        return kind.base + (".usa" if p in (3, 5) else ".tr6" if p == 6 else (".vxd" if self.win9x else ".sys"))

    def resources(self, number, ctrl):
        """The I/O address and the interrupt of controller number as the machine knows them."""
        kind = self.kind
        if self.win9x:
            return kind.cards[ctrl.card] if kind.type in IO_AND_IRQ_TYPES else (0, 0)
        if kind.asks_io:
            return ctrl.io, ctrl.irq
        if kind.passive:
            return 0, 5   # a new passive controller takes the type's defaults: no I/O address, interrupt 5
        return 0, 0

    def controller_values(self, number, ctrl):
        """Key B of controller number (its index number - 1) and its subkeys."""
        p = PROTOCOLS.index(ctrl.protocol)
        # The serial link has no protocol page: its record keeps the protocol it was made with
        # (none on the Windows 95 family, whose hardware installation made it), which nothing
        # reads; its driver is checked by the file itself.
        protocol = ANY if self.kind.serial else sz(ctrl.protocol)
        values = {"BChannels": dword(2), "Protocol": protocol, "ConfigPending": dword(0)}
        if ctrl.protocol in ("NI1", "5ESS"):
            for line in (1, 2):
                values["SpidCommand%d" % line] = sz("%s\\setup.exe -SetSPID%d -Ctrl%d" % (INSTALL_DIR, line, number - 1))
        if self.kind.serial:
            values["ComPort"] = dword(ctrl.com)
        firmware = {"File": sz(self.firmware(ctrl.protocol))}
        params = {"TeiMode": sz("auto"), "MaxFrameSize": sz("2048"), "BufferCount": sz("16"), "Loopback": sz("0"),
                  "AutoCompress": sz("\\x00"), "ProtocolCode": sz("\\x%02d" % p)}
        if ctrl.protocol in ("NI1", "5ESS"):
            (spid1, dn1), (spid2, dn2) = ctrl.spids
            params.update({"SPID1": sz(spid1), "DN1": sz(dn1), "SPID2": sz(spid2), "DN2": sz(dn2)})
        return values, firmware, params

    def display_name(self):
        return self.kind.display if self.kind.serial else "ZEV ISDN-Controller " + self.kind.display

    def uninstall_values(self):
        """The program entry of Add/Remove Programs: the uninstall command with its program quoted."""
        setup = INSTALL_DIR + "\\setup.exe"
        return {"DisplayName": sz(self.display_name()), "UninstallString": sz('"%s" -Delete' % setup),
                "DisplayIcon": sz(setup + ",0"), "Publisher": sz("ZEV")}

    def software_values(self, slots):
        # CreatedParent: the outermost folder of the install path that the first installation
        # made (every machine of the matrix starts without C:\ZEV), which the last removal takes
        # away again.
        values = {"ProgramGroup": sz("ZEV ISDN"), "Language": sz("english"), "Version": sz("3.10"),
                  "InstallPath": sz(INSTALL_DIR), "SetupDir": sz(""), "CreatedParent": sz("C:\\ZEV")}
        if not self.win9x:
            values.update({"(Default)": sz("ZEV ISDN-Controller"), "Manufacturer": sz("ZEV ISDN Controller Software"),
                           "MaxControllers": dword(slots), "DriverName": sz(self.kind.base),
                           "CapiIdentifier": sz("ZEV CAPI1")})
        return values

    def autostart_values(self, count):
        values = {"Load": sz(INSTALL_DIR + "\\zevload.exe -autostart")}
        for i in range(1, count + 1):
            values["%dLoad" % i] = sz("%s\\zevload.exe -load -ctrl%d" % (INSTALL_DIR, i))
        return values

    def expected_nt(self, step):
        kind = self.kind
        keys = {}
        controllers = step.controllers
        if not controllers:
            return keys
        a = join(SOFT_ROOT, "1")
        keys[SOFT_ROOT] = {}
        keys[a] = self.software_values(4 if kind.active else 1)
        if kind.active:
            keys[join(a, "Autostart")] = self.autostart_values(len(controllers))
        for number, ctrl in controllers.items():
            values, firmware, params = self.controller_values(number, ctrl)
            b = join(a, str(number))
            keys[b] = values
            keys[join(b, "Firmware")] = firmware
            keys[join(b, "Firmware", "Parameters")] = params
        keys[UNINSTALL] = self.uninstall_values()
        # The driver service and its parameters.
        s = join(SERVICES, kind.base)
        service = {"Type": dword(1), "Start": dword(2), "ErrorControl": dword(1), "Group": sz("ZEV CAPI"),
                   "ImagePath": sz("\\SystemRoot\\System32\\drivers\\%s.sys" % kind.base),
                   "DisplayName": sz("ZEV ISDN-Controller" if kind.active else self.display_name()),
                   "CapiIdentifier": sz("ZEV CAPI1"), "DebugLevel": dword(0), "StartReport": sz("NoError"),
                   "LoadState": OPTIONAL}
        service.update(WINE_SERVICE_VALUES)
        if kind.bus == "pccard":
            service["DependOnService"] = multi("Pcmcia")
        keys[s] = service
        keys[join(s, "Enum")] = {}
        keys[join(s, "Parameters")] = {"NumberOfControllers": dword(len(controllers))}
        for number, ctrl in controllers.items():
            io, irq = self.resources(number, ctrl)
            p = {"Interrupt": dword(irq), "IoBase": dword(io), "IoLength": dword(32), "CardName": sz(kind.key_name),
                 "StaticResources": dword(1 if kind.type in NT_PARAM_FLAG_TYPES else 0)}
            if kind.bus == "pci":
                p.update({"BusNumber": dword(-1), "SlotNumber": dword(-1)})
            keys[join(s, "Parameters", str(number))] = p
        if kind.bus == "pccard":
            keys[join(s, "Linkage")] = {"Bind": multi("\\Device\\" + kind.base), "Export": multi("\\Device\\" + kind.base),
                                        "Route": multi(kind.base + "1")}
            keys[join(s, "Linkage", "Disabled")] = {}
            s1 = join(SERVICES, kind.base + "1")
            keys[s1] = {"ErrorControl": dword(1), "Start": dword(2), "Type": dword(4)}
            keys[join(s1, "Linkage")] = {}
            keys[join(s1, "Linkage", "Disabled")] = {}
            # The adapter's one key holds the resources of the controller written last (after a
            # removal: of the controller that remains).
            io, irq = self.adapter
            keys[join(s1, "Parameters")] = {"InterruptNumber": dword(irq), "IoBaseAddress": dword(io), "IoLength": dword(32),
                                            "Pcmcia": dword(1)}
            d = join(SERVICES, "Pcmcia", "Database", "ZEV ISDN")
            keys[d] = {}
            for name in ("R3 PCMCIA", "R3 PC Card", "R3 PCMCIA V2"):
                keys[join(d, name)] = {"Driver": sz(kind.base)}
        keys[join(SERVICES, "Eventlog", "System", kind.base)] = {
            "EventMessageFile": sz("\\SystemRoot\\System32\\zevevent.dll;\\SystemRoot\\System32\\drivers\\%s.sys" % kind.base),
            "TypesSupported": dword(7)}
        if kind.active:
            z = join(SERVICES, "ZEVLoad")
            load = {"Type": dword(0x10), "Start": dword(2), "ErrorControl": dword(1), "Group": sz("ZEV CAPI"),
                    "ImagePath": sz("%SystemRoot%\\System32\\zevlsvc.exe"), "DisplayName": sz("ZEVLoad"),
                    "DependOnService": multi(kind.base), "DebugLevel": dword(6)}
            load.update(WINE_SERVICE_VALUES)
            keys[z] = load
            for sub, switch in (("Activate", "-load"), ("Deactivate", "-unload")):
                keys[join(z, sub)] = {"0": sz("C:\\\\ZEV\\\\ISDN\\\\zevload.exe " + switch), "LoadState": dword(0),
                                      "StartReport": sz("NoError"), "CommandLine": OPTIONAL}
            keys[join(z, "Enum")] = {}
            keys[join(SERVICES, "Eventlog", "Application", "ZEVLoad")] = {
                "EventMessageFile": sz("\\SystemRoot\\System32\\zevlsvc.exe"), "TypesSupported": dword(7)}
        return keys

    def expected_win9x(self, step, ra):
        kind = self.kind
        keys = {}
        controllers = step.controllers
        # The class key stays Windows's: the hardware installation made it.
        keys[CLASS_KEY] = {"(Default)": sz("ZEV ISDN-Controller"), "Icon": sz("-5")}
        # The cards built in: each has its device key and its class key, configured when a
        # controller of the life is on it, else as the hardware installation left it.
        card_of = {ctrl.card: number for number, ctrl in controllers.items()}
        cards = step.cards_after
        configured = set(card_of)
        if controllers:
            keys[CLASS_KEY].update(self.software_values(4 if kind.active else 1))
            if kind.active:
                keys[join(CLASS_KEY, "Autostart")] = self.autostart_values(len(controllers))
            keys[UNINSTALL] = self.uninstall_values()
        # The controller numbers of the cards: those of the controllers, then the cards that
        # Windows installed afresh (the first numbers free).
        numbers = {card: number for card, number in card_of.items()}
        free = [n for n in range(1, 5) if n not in numbers.values()]
        for card in cards:
            if card not in numbers:
                numbers[card] = free.pop(0)
        enum_root = join("Enum", kind.enumerator)
        parents = set()
        for card in cards:
            number = numbers[card]
            name = "%04d" % (number - 1)
            device = join(enum_root, kind.instances[card])
            keys[device] = {"Class": sz("ZEVISDN"), "Driver": sz("ZEVISDN\\" + name),
                            "DeviceDesc": sz("ZEV ISDN-Controller " + kind.display), "HardwareID": sz(self.hardware_id()),
                            "Mfg": sz("ZEV")}
            parent = device
            while "\\" in parent and parent.lower() != enum_root.lower():
                parent = parent.rsplit("\\", 1)[0]
                parents.add(parent)
            b = join(CLASS_KEY, name)
            hardware = {"DriverDesc": sz("ZEV ISDN-Controller " + kind.display), "ProviderName": sz("ZEV"),
                        "MatchingDeviceId": sz(self.hardware_id()), "InfPath": sz(kind.inf),
                        "InfSection": sz(kind.key_name + ".InstallPath"), "DevLoader": sz("*CONFIGMG"),
                        "DeviceDriver": sz(kind.base + ".vxd"), "SetupDir": sz(INSTALL_DIR),
                        "ConfigPending": dword(1)}
            first_file = "r3.t4" if kind.active else kind.base + ".vxd"
            if card in configured:
                ctrl = controllers[number]
                values, firmware, params = self.controller_values(number, ctrl)
                hardware.update(values)
                keys[b] = hardware
                keys[join(b, "Firmware")] = firmware
                keys[join(b, "Firmware", "Parameters")] = params
            else:
                keys[b] = hardware
                keys[join(b, "Firmware")] = {"File": sz(first_file)}
        for parent in parents:
            keys.setdefault(parent, {})
        if cards:
            keys.setdefault(enum_root, {})
        # The bus keys of Windows stay whatever the cards: Enum\PCI is there before any card.
        if kind.enumerator.lower() in ("pci", "usb", "pcmcia"):
            keys.setdefault(enum_root, {})
        return keys

    def hardware_id(self):
        with open(os.path.join(self.kind.medium, "matrix.ini"), encoding="latin-1") as f:
            return re.search(r"^HardwareId=(.*)$", f.read(), re.M).group(1).strip()

    # ---- Files

    def target_path(self, section, target):
        s = section.lower()
        if s == "drv":
            return "C:\\windows\\system32\\drivers\\" + target
        if s in ("winsys32", "winsys"):
            return "C:\\windows\\system32\\" + target
        if s == "win":
            return "C:\\windows\\" + target
        return INSTALL_DIR + "\\" + target

    def expected_files(self, step):
        """{windows path (lower case): checksum or None for any} of the product while installed."""
        files = {}
        if not step.controllers:
            return self.files_after_the_last_removal()
        kind = self.kind
        for section, source, target, backup in self.medium.entries:
            path = self.target_path(section, target)
            content = self.medium.content(source)
            files[path.lower()] = md5_of(content) if content is not None else None
            if backup:
                original = self.baseline_files.get(path.lower())
                if original is not None:
                    files[re.sub(r"\.[^.\\]*$", ".zev", path).lower()] = original
        if kind.passive:
            # The variant of the protocol of the controller is the driver.
            ctrl = step.controllers[1]
            variant = self.firmware(ctrl.protocol)
            content = self.medium.content(variant)
            driver = ("C:\\windows\\system32\\%s.vxd" if self.win9x else "C:\\windows\\system32\\drivers\\%s.sys") % kind.base
            files[driver.lower()] = md5_of(content)
        if self.win9x:
            files[("C:\\windows\\inf\\other\\" + kind.inf).lower()] = None
        return files

    def keep_files(self):
        """The names of the INF file's list of files that stay when the controllers go (libraries
        that other CAPI software shares)."""
        text = open(os.path.join(self.kind.medium, self.kind.inf), encoding="latin-1").read()
        match = re.search(r"^\[%s\.KeepFiles\]\s*$(.*?)(?=^\[|\Z)" % re.escape(self.kind.key_name), text, re.M | re.S | re.I)
        names = []
        for line in (match.group(1) if match else "").splitlines():
            line = line.split(";", 1)[0].strip()
            if line:
                names.append(line.split(",", 1)[0].strip().lower())
        return names

    def files_after_the_last_removal(self):
        """What stays of the product with no controller: the shared files of the keep list (a file
        that replaced one of the system's is the system's again, as it was before the first
        installation); everything else is gone."""
        files = {}
        keep = self.keep_files()
        for section, source, target, backup in self.medium.entries:
            if target.lower() not in keep:
                continue
            path = self.target_path(section, target).lower()
            original = self.baseline_files.get(path) if backup else None
            if original is not None:
                files[path] = original
            else:
                content = self.medium.content(source)
                files[path] = md5_of(content) if content is not None else None
        return files

    def product_file(self, rel):
        """A file of drive C: (relative, with slashes) that the product may own."""
        w = ("C:\\" + rel.replace("/", "\\")).lower()
        kind = self.kind
        if w.startswith(INSTALL_DIR.lower() + "\\") or w.startswith(GROUP_NT4.lower() + "\\") or \
                w.startswith(GROUP_USER.lower() + "\\"):
            return True
        names = {t.lower() for _, _, t, _ in self.medium.entries}
        names |= {re.sub(r"\.[^.]*$", ".zev", n) for n in names}
        names |= {kind.base + ".sys", kind.base + ".vxd", "_zevdel.txt", "_zevdel.log", "clear.dex", "wininit.ini",
                  "wininit.bak", kind.inf.lower()}
        base = w.rsplit("\\", 1)[-1]
        folder = w.rsplit("\\", 1)[0]
        if folder in ("c:\\windows", "c:\\windows\\system32", "c:\\windows\\system32\\drivers", "c:\\windows\\inf",
                      "c:\\windows\\inf\\other") and base in names:
            return True
        # A file copied while its target was in use waits beside it for the restart.
        return bool(re.match(r"^c:\\windows\\system32(\\drivers)?\\zev[0-9a-f]+\.tmp$", w))

    def volatile_file(self, rel):
        """Files the matrix's own machinery or Wine changes, and the clean-up program's own log
        (the setup asks for it with -log; the clean-up program is not the setup's)."""
        return rel.lower() in ("windows/zevsim.ini", "windows/win.ini", "windows/system.ini", "windows/_zevdel.log") or \
            rel.lower().startswith("windows/inf/") and rel.lower().endswith(".pnf")

    def check_files(self, step, before, after):
        faults = []
        fb, fa = runreport.read_files(before), runreport.read_files(after)
        expected = self.expected_files(step)
        present = {("C:\\" + rel.replace("/", "\\")).lower(): rel for rel in fa}
        for path, checksum in sorted(expected.items()):
            if path not in present:
                faults.append("file missing: " + path)
                continue
            if checksum is not None:
                got = self.box.md5("C:\\" + present[path].replace("/", "\\"))
                if got != checksum:
                    faults.append("file not as on the medium: " + path)
        if self.win9x and step.controllers:
            faults += self.check_inf_copy()
        # The product's files: none but those expected (a shortcut is checked by the group).
        for rel in fa:
            w = ("C:\\" + rel.replace("/", "\\")).lower()
            if not self.product_file(rel) or self.volatile_file(rel) or w in expected or self.is_group_file(w, step):
                continue
            if rel in fb and fb[rel] == fa[rel] and not self.baseline_has_not(rel):
                continue   # there before, untouched: the system's own
            faults.append("file left or not foreseen: " + w)
        # Outside the product nothing changed.
        for rel in sorted(set(fb) | set(fa)):
            if self.product_file(rel) or self.volatile_file(rel):
                continue
            if fb.get(rel) != fa.get(rel):
                faults.append("file changed outside the product: " + rel)
        return faults

    def baseline_has_not(self, rel):
        """A product file that was not on the machine before the first installation."""
        return rel not in runreport.read_files(self.baseline)

    def is_group_file(self, w, step):
        return bool(step.controllers) and any(w.startswith(g.lower() + "\\") for g in (GROUP_NT4, GROUP_USER))

    def check_inf_copy(self):
        text = self.box.read_text("C:\\windows\\inf\\other\\" + self.kind.inf) or ""
        faults = []
        if re.search(r"^\[ZEV\.Files\]", text, re.M | re.I):
            faults.append("the INF copy still holds its file list")
        if not re.search(r"^%s\.SetupDir\s*=\s*\"?C:\\ZEV\\ISDN\"?\s*$" % re.escape(self.kind.key_name), text, re.M | re.I):
            faults.append("the INF copy does not name the install directory")
        return faults

    # ---- Shortcuts

    def expected_shortcuts(self):
        kind = self.kind
        prefix = BASE_DISPLAY[kind.type]
        readme = "readme.doc" if self.win9x else "readme.wri"
        links = [(prefix + " ISDN Monitor", "zevmon.exe", "-all", "zevmon.exe", 0),
                 (prefix + " Readme", readme, "", readme, 0),
                 (prefix + " Test program", kind.test_program, "", kind.test_program, 0)]
        if kind.active:
            nt351 = self.system == "nt351"
            links += [(prefix + " Start", "zevload.exe", "-load -show", "zevload.exe", 0 if nt351 else 1),
                      (prefix + " Stop", "zevload.exe", "-unload -show", "zevload.exe", 1 if nt351 else 2)]
        if self.system != "nt351":
            links.append(("ZEV ISDN Help", "zevisdn.hlp", "", "zevmon.exe", 3))
        else:
            # Wine's Program Manager refuses items with arguments (the setup asks 1057 and goes on
            # without them): the exception of Windows NT 3.51 here, which a real Program Manager
            # does not have.
            links = [l for l in links if not l[2]]
        return links

    def check_shortcuts(self, step):
        faults = []
        group = GROUP_NT4 if self.system in ("nt40", "win2k") else GROUP_USER
        folder = self.box.unix_path(group)
        expected = {name.lower() + ".lnk": (name, target, args, icon, index)
                    for name, target, args, icon, index in self.expected_shortcuts()}
        present = {n.lower(): n for n in (os.listdir(folder) if os.path.isdir(folder) else [])}
        for lname in sorted(set(expected) - set(present)):
            faults.append("shortcut missing: " + expected[lname][0])
        for lname in sorted(set(present) - set(expected)):
            faults.append("shortcut not foreseen: " + present[lname])
        for lname in sorted(set(present) & set(expected)):
            name, target, args, icon, index = expected[lname]
            fields = machine.lnkinfo(os.path.join(folder, present[lname]))
            if fields is None:
                faults.append("shortcut unreadable: " + name)
                continue
            # The Program Manager's items of Windows NT 3.51 are made by the DDE command AddItem
            # with the command line, the name and the icon: they name no working directory.
            directory = "" if self.system == "nt351" else INSTALL_DIR
            want = {"Local path": INSTALL_DIR + "\\" + target, "Command line arguments": args,
                    "Working directory": directory, "Icon location": INSTALL_DIR + "\\" + icon,
                    "Icon index": str(index)}
            for label, value in want.items():
                got = fields.get(label, "")
                if label == "Working directory":
                    got = got.rstrip("\\")
                if got.lower() != value.lower():
                    faults.append("shortcut %s: %s '%s', not '%s'" % (name, label.lower(), got, value))
        return faults

    # ---- Services

    def check_services(self, step, restarted):
        faults = []
        kind = self.kind
        names = [kind.base] + (["ZEVLoad"] if kind.active else [])
        for name in names:
            state = self.box.service_state(name)
            if not step.controllers:
                if state is not None:
                    faults.append("service %s left (state %d)" % (name, state))
                continue
            if state is None:
                faults.append("no service " + name)
            elif name == kind.base and state != 4:
                faults.append("the driver service %s is not running (state %d)" % (name, state))
            elif name == "ZEVLoad" and restarted and state != 4:
                faults.append("the load service is not running after the restart (state %d)" % state)
        return faults

    # ---- The controller information page

    def expected_report(self, number, ctrl):
        kind = self.kind
        lines = ["Controller : %d" % number]
        io, irq = self.resources(number, ctrl)
        if kind.type in SERIAL_NUMBER_TYPES:
            lines.append("Serial number : Z%02d-%04X-%05d" % (kind.type, io & 0xFFFF, (io * 7 + kind.type) % 100000))
        if kind.type in IO_AND_IRQ_TYPES:
            lines.append("I/O address (hex) : %x" % io)
            lines.append("Interrupt : %d" % irq)
        if kind.serial:
            lines.append("Serial port : COM%d" % ctrl.com)
        else:
            lines.append("Protocol : %s" % ctrl.protocol)
        return lines

    def before_the_driver_runs(self, step):
        return not self.win9x and self.kind.bus == "pccard" and step.exit_code == 4 and step.action in ("install", "again")

    def check_reports(self, step, log):
        faults = []
        reports, current = [], None
        for line in log:
            if line.startswith("Bericht: "):
                text = line[len("Bericht: "):]
                if text.startswith("Controller : "):
                    current = []
                    reports.append(current)
                if current is not None:
                    current.append(text)
            else:
                current = None if current is not None and not line.startswith("Bericht") else current
        for report in reports:
            m = re.match(r"Controller : (\d)", report[0])
            number = int(m.group(1)) if m else 0
            if number not in step.controllers:
                faults.append("a report of controller %d, which the machine does not hold" % number)
                continue
            want = self.expected_report(number, step.controllers[number])
            if report != want and self.before_the_driver_runs(step):
                # A PC Card set up on Windows NT: its driver starts with the restart the setup
                # asks for, so the closing page cannot read the card's serial number yet.
                want = [("Serial number : " if line.startswith("Serial number : ") else line) for line in want]
            if report != want:
                faults.append("the information page of controller %d reads '%s', not '%s'" %
                              (number, " / ".join(report), " / ".join(want)))
        if step.action == "konfig" and self.kind.active:
            shown = {int(r[0].split(": ")[1]) for r in reports if r[0].startswith("Controller : ")}
            for number in step.controllers:
                if number not in shown:
                    faults.append("no information page of controller %d" % number)
        return faults


def compare_values(key, expected, actual):
    faults = []
    names = {n.lower(): n for n in actual}
    for name, want in expected.items():
        got = actual.get(names.get(name.lower(), name))
        if want is OPTIONAL:
            continue
        if got is None:
            faults.append("value missing: %s\\%s" % (key, name))
        elif want is not ANY and got != want:
            faults.append("%s\\%s is %s '%s', not %s '%s'" % (key, name, got[0], got[1], want[0], want[1]))
    wanted = {n.lower() for n in expected}
    for name in actual:
        if name.lower() not in wanted:
            faults.append("value not foreseen: %s\\%s = '%s'" % (key, name, actual[name][1][:60]))
    return faults
