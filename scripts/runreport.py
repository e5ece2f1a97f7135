#!/usr/bin/env python3
"""What a run of scripts/run.sh did to its machine, and what the setup's log says about it.

  runreport.py files PREFIX                the file list of the prefix's drive C: (for a snapshot)
  runreport.py changes BEFORE AFTER        files and registry keys made, removed and changed
                                           between two snapshots (folders with files.txt and
                                           registry.txt, the output of the registry queries)
  runreport.py installed SNAPSHOT          the controllers installed in a snapshot
  runreport.py log ZEVLOG                  pages passed, boxes shown and answered, the controller
                                           information report, from the setup's debug log
  runreport.py refusal ZEVLOG              the text of the box that refused the start ("" if none)
  runreport.py wait PREFIX PROGRAM SECONDS waits while a program of that name runs in the prefix

A snapshot's registry.txt is what `reg query KEY /s` prints for the keys that the product writes
(scripts/run.sh lists them); the comparison is of keys and values, so it shows exactly what the
run changed there, whatever Wine writes elsewhere.
"""
import os
import re
import sys

# Files of the prefix that are no change of the setup's: Wine's own bookkeeping, the setup's
# debug log (told apart), the pictures of the pages.
IGNORED_FILES = re.compile(r"^(windows/zev\.log|windows/Temp/|users/[^/]+/Temp/|users/[^/]+/AppData/Local/Temp/|"
                           r"windows/system32/wine_|shots/|\.update-timestamp$)", re.IGNORECASE)

VALUE_LINE = re.compile(r"^    (.*?)    (REG_[A-Z_]+)(?:    (.*))?$")


def read_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    return data.decode("latin-1").replace("\r\n", "\n").replace("\r", "\n").split("\n")


def file_list(prefix):
    drive = os.path.join(prefix, "drive_c")
    out = []
    for top, dirs, files in os.walk(drive):
        dirs.sort()
        for name in sorted(files):
            full = os.path.join(top, name)
            rel = os.path.relpath(full, drive).replace(os.sep, "/")
            try:
                st = os.lstat(full)
            except OSError:
                continue
            out.append("%s\t%d\t%d" % (rel, st.st_size, st.st_mtime_ns))
    return out


def read_files(snapshot):
    files = {}
    for line in read_lines(os.path.join(snapshot, "files.txt")):
        if not line:
            continue
        rel, size, mtime = line.rsplit("\t", 2)
        if IGNORED_FILES.search(rel):
            continue
        files[rel] = (size, mtime)
    return files


def read_registry(snapshot):
    """{key path below HKEY_LOCAL_MACHINE: {value name: (type, data)}} of a snapshot."""
    keys = {}
    current = None
    for line in read_lines(os.path.join(snapshot, "registry.txt")):
        if line.startswith("HKEY_LOCAL_MACHINE"):
            current = line[len("HKEY_LOCAL_MACHINE\\"):]
            keys.setdefault(current, {})
            continue
        match = VALUE_LINE.match(line)
        if match and current is not None:
            keys[current][match.group(1)] = (match.group(2), match.group(3) or "")
    return keys


def windows_path(rel):
    return "C:\\" + rel.replace("/", "\\")


def print_list(title, items, empty="  none"):
    print(title)
    if not items:
        print(empty)
    for item in items:
        print("  " + item)
    print()


def changes(before_dir, after_dir):
    before, after = read_files(before_dir), read_files(after_dir)
    made = sorted(set(after) - set(before), key=str.lower)
    removed = sorted(set(before) - set(after), key=str.lower)
    changed = sorted((f for f in set(before) & set(after) if before[f] != after[f]), key=str.lower)
    print_list("Files made:", [windows_path(f) for f in made])
    print_list("Files removed:", [windows_path(f) for f in removed])
    print_list("Files changed:", [windows_path(f) for f in changed])

    rb, ra = read_registry(before_dir), read_registry(after_dir)
    lower_b = {k.lower(): k for k in rb}
    lower_a = {k.lower(): k for k in ra}
    made_keys = sorted((lower_a[k] for k in set(lower_a) - set(lower_b)), key=str.lower)
    removed_keys = sorted((lower_b[k] for k in set(lower_b) - set(lower_a)), key=str.lower)
    changed_keys = []
    for k in sorted(set(lower_a) & set(lower_b)):
        vb, va = rb[lower_b[k]], ra[lower_a[k]]
        if vb != va:
            names = sorted(set(vb) | set(va), key=str.lower)
            what = [n for n in names if vb.get(n) != va.get(n)]
            changed_keys.append("%s  (%s)" % (lower_a[k], ", ".join(n if n != "(Default)" else "(default)" for n in what)))
    print_list("Registry keys made (below HKEY_LOCAL_MACHINE), with the number of their values:",
               ["%s  (%d)" % (k, len(ra[k])) for k in made_keys])
    print_list("Registry keys removed:", removed_keys)
    print_list("Registry keys changed, with the values that changed:", changed_keys)
    services = lambda keys: {k.split("\\")[3] for k in keys
                             if re.match(r"(?i)^SYSTEM\\CurrentControlSet\\Services\\[^\\]+$", k) and "ImagePath" in keys[k]}
    print_list("Services made:", sorted(services(ra) - services(rb), key=str.lower))
    print_list("Services removed:", sorted(services(rb) - services(ra), key=str.lower))


def installed(snapshot):
    """The controllers of the product's keys: Windows NT's software keys, or the device class key
    of the Windows 95 family."""
    reg = read_registry(snapshot)
    by_lower = {k.lower(): k for k in reg}
    lines = []
    for key in sorted(reg, key=str.lower):
        nt = re.match(r"(?i)^SOFTWARE\\ZEV\\ISDN\\\d+$", key)
        win9x = re.match(r"(?i)^SYSTEM\\CurrentControlSet\\Services\\Class\\ZEVISDN$", key)
        if not nt and not win9x:
            continue
        software = reg[key]
        pattern = r"\\(\d)$" if nt else r"\\(\d{4})$"
        controllers = []
        for sub in sorted(reg, key=str.lower):
            m = re.match(re.escape(key) + pattern, sub, re.IGNORECASE)
            if not m:
                continue
            values = reg[sub]
            protocol = values.get("Protocol", ("", ""))[1] or "none yet"
            number = int(m.group(1)) + (0 if nt else 1)
            state = ""
            pending = values.get("ConfigPending")
            if pending and pending[1] not in ("0x0", "0"):
                state = ", not configured yet (ConfigPending)"
            spid = by_lower.get((sub + "\\Firmware\\Parameters").lower())
            numbers = ""
            if spid and protocol in ("NI1", "5ESS"):
                p = reg[spid]
                numbers = ", SPID %s, number %s" % (p.get("SPID1", ("", "-"))[1] or "-", p.get("DN1", ("", "-"))[1] or "-")
            controllers.append("controller %d: protocol %s%s%s  (%s)" % (number, protocol, numbers, state, sub))
        path = software.get("InstallPath", ("", ""))[1]
        if not controllers:
            continue
        lines.append("software in %s  (%s)" % (path or "(no install directory yet)", key))
        lines.extend("  " + c for c in controllers)
    print_list("Installed now:", lines, "  no controller")


def log_report(zevlog):
    text = read_lines(zevlog)
    pages = [l[len("Antwort Seite "):] for l in text if l.startswith("Antwort Seite ")]
    answered = [l[len("Antwort "):] for l in text if re.match(r"^Antwort (Frage|Meldung) ", l)]
    shown = [l for l in text if re.match(r"^(Frage|Meldung) \d+: ", l)]
    report = [l[len("Bericht: "):] for l in text if l.startswith("Bericht: ")]
    if pages or answered:
        print_list("Pages passed:", pages)
        print_list("Boxes answered:", [b[:150] for b in answered])
    else:
        print_list("Boxes shown, with the answer:", [b[:150] for b in shown])
    if report:
        print_list("Controller information (the last page):", report)


def refusal(zevlog):
    """The box that refused the start: the last one before start-up gave up."""
    text = read_lines(zevlog)
    boxes = [l for l in text if re.match(r"^(Antwort )?(Meldung|Frage) \d+[:,]", l)]
    if boxes:
        line = boxes[-1]
        print(line[line.index("'") + 1:].rstrip("'") if "'" in line else line)


def runs_in_prefix(prefix, program):
    """True while a program of that name runs in the prefix: a process whose first word (Wine
    shows a program's Windows path there) ends in the name, with the prefix's WINEPREFIX."""
    wanted = ("WINEPREFIX=" + prefix).encode()
    name = program.lower().encode()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                first = f.read().split(b"\0")[0].lower()
                if not (first.endswith(b"\\" + name) or first.endswith(b"/" + name) or first == name):
                    continue
            with open("/proc/%s/environ" % pid, "rb") as f:
                if wanted in f.read().split(b"\0"):
                    return True
        except OSError:
            continue
    return False


def wait_for(prefix, program, seconds):
    import time
    end = time.time() + seconds
    while runs_in_prefix(prefix, program) and time.time() < end:
        time.sleep(0.1)


def main(argv):
    if len(argv) >= 3 and argv[1] == "files":
        print("\n".join(file_list(argv[2])))
    elif len(argv) >= 4 and argv[1] == "changes":
        changes(argv[2], argv[3])
    elif len(argv) >= 3 and argv[1] == "installed":
        installed(argv[2])
    elif len(argv) >= 3 and argv[1] == "log":
        log_report(argv[2])
    elif len(argv) >= 3 and argv[1] == "refusal":
        refusal(argv[2])
    elif len(argv) >= 5 and argv[1] == "wait":
        wait_for(argv[2], argv[3], float(argv[4]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
