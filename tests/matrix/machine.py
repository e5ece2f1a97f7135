"""A Wine machine of the matrix: one prefix for one system and one kind of controller, made from a
template prefix, with a wineserver of its own, on which the setup is run and which is looked at
from outside: its registry (reg query of the keys the product writes and of those around them),
its files (a list of drive C: with sizes and times; checksums where the checker asks), its
services (sc query) and its shortcuts (lnkinfo, a reader outside Wine).

Every Wine command runs with WINEDEBUG=-all, WINEDLLOVERRIDES="winemenubuilder.exe=d" and the
address space laid out without randomisation (scripts/wine-env.sh says why).
"""
import hashlib
import os
import platform
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import runreport  # noqa: E402  (the file list, the registry reader and the wait of scripts/run.sh)

# The keys a snapshot reads: the product's and those it changes (reg query KEY /s), and the
# Session Manager's values (the renames at the next restart) without its subkeys.
SNAPSHOT_KEYS = [
    ("HKLM\\SOFTWARE\\ZEV", True),
    ("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", True),
    ("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", True),
    ("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion", False),
    ("HKLM\\SYSTEM\\CurrentControlSet\\Services", True),
    ("HKLM\\SYSTEM\\CurrentControlSet\\Control\\ServiceGroupOrder", True),
    ("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager", False),
    ("HKLM\\Enum", True),
]


def wine_env(prefix, display=None):
    env = dict(os.environ)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="winemenubuilder.exe=d")
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    return env


def fixed(command):
    """The command with the address space laid out without randomisation."""
    return ["setarch", platform.machine(), "--addr-no-randomize"] + command


def make_template(template, log):
    """A booted prefix with a virtual desktop (the Program Manager of NT 3.51 opens windows),
    its wineserver stopped: the machines are copies of it."""
    shutil.rmtree(template, ignore_errors=True)
    os.makedirs(os.path.dirname(template), exist_ok=True)
    env = wine_env(template)
    with open(log, "ab") as out:
        subprocess.run(fixed(["wineboot", "-i"]), env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=out, check=True)
        for key, name, data in [("HKCU\\Software\\Wine\\Explorer", "Desktop", "Default"),
                                ("HKCU\\Software\\Wine\\Explorer\\Desktops", "Default", "1024x768")]:
            subprocess.run(fixed(["wine", "reg", "add", key, "/v", name, "/d", data, "/f"]), env=env,
                           stdin=subprocess.DEVNULL, stdout=out, stderr=out)
        subprocess.run(["wineserver", "-w"], env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=out)


def free_display(first=300, last=499):
    """Starts a private Xvfb on the first display number nobody holds; (process, ":n")."""
    for n in range(first, last + 1):
        if os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
            continue
        process = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        if process.poll() is None:
            return process, ":%d" % n
    raise RuntimeError("no X display could be started")


# The files of the template that a machine shares with it (hard links) rather than copies: the
# big libraries of Wine, which no program of the matrix writes. Whatever the setup may replace
# (a CAPI library of the system) and every text file, registry and small file is a copy of the
# machine's own, since Wine and the setup write those in place.
SHARED_MIN_SIZE = 64 * 1024
NEVER_SHARED = re.compile(r"^(capi.*|zev.*|.*\.(reg|ini|inf|txt|log))$", re.I)


def copy_prefix(template, prefix):
    """A machine from the template: a prefix of its own, its big unwritten files shared."""
    for top, dirs, files in os.walk(template):
        rel = os.path.relpath(top, template)
        target = os.path.normpath(os.path.join(prefix, rel))
        os.makedirs(target, exist_ok=True)
        for name in list(dirs):
            source = os.path.join(top, name)
            if os.path.islink(source):
                os.symlink(os.readlink(source), os.path.join(target, name))
                dirs.remove(name)
        for name in files:
            source = os.path.join(top, name)
            destination = os.path.join(target, name)
            if os.path.islink(source):
                os.symlink(os.readlink(source), destination)
            elif os.path.getsize(source) >= SHARED_MIN_SIZE and not NEVER_SHARED.match(name) and rel != ".":
                os.link(source, destination)
            else:
                shutil.copy2(source, destination)
        shutil.copystat(top, target)


class Machine:
    def __init__(self, folder, system, template):
        self.folder = folder
        self.prefix = os.path.join(folder, "prefix")
        self.system = system
        self.template = template
        self.log = os.path.join(folder, "wine.log")
        self.xvfb = None
        self.display = None
        self.pcmcia_database = True

    # ---- Life of the machine

    def create(self, pcmcia_database=True):
        self.pcmcia_database = pcmcia_database or self.system not in ("nt351", "nt40", "win2k")
        shutil.rmtree(self.prefix, ignore_errors=True)
        os.makedirs(self.folder, exist_ok=True)
        copy_prefix(self.template, self.prefix)
        # Windows NT 3.51 makes its program group with Wine's Program Manager, which answers
        # only with an X display.
        if self.system == "nt351":
            self.xvfb, self.display = free_display()
        self.server("-p")
        self.wine(["cmd", "/c", "exit"])
        self.wine(["reg", "add", "HKCU\\Software\\Wine\\AppDefaults\\setup.exe", "/v", "Version", "/d", self.system, "/f"])
        # Two serial ports that open (the serial link's page offers those).
        dosdevices = os.path.join(self.prefix, "dosdevices")
        for port in ("com1", "com2"):
            link = os.path.join(dosdevices, port)
            if os.path.lexists(link):
                os.remove(link)
            os.symlink("/dev/null", link)
        # The PC Card service's database, which a machine of Windows NT with a PC Card slot has
        # (a fresh Wine prefix does not).
        if pcmcia_database and self.system in ("nt351", "nt40", "win2k"):
            self.wine(["reg", "add", "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Pcmcia\\Database", "/f"])

    def server(self, *args):
        with open(self.log, "ab") as out:
            subprocess.run(["wineserver"] + list(args), env=wine_env(self.prefix, self.display),
                           stdin=subprocess.DEVNULL, stdout=out, stderr=out)

    def stop(self, remove=False):
        self.server("-k")
        self.server("-w")
        if self.xvfb:
            self.xvfb.kill()
            self.xvfb.wait()
            self.xvfb = None
        if remove:
            shutil.rmtree(self.prefix, ignore_errors=True)

    def restart(self):
        """A restart of Windows: every program of the machine ends, then Windows starts again,
        does the renames asked for at the next restart (Windows NT's
        PendingFileRenameOperations, the Windows 95 family's wininit.ini) and starts the
        services that start automatically."""
        self.server("-k")
        self.server("-w")
        self.server("-p")
        self.wine(["wineboot", "-r"])
        self.wine(["cmd", "/c", "exit"])

    # ---- Running programs

    def wine(self, args, cwd=None, timeout=120, capture=False):
        """Runs a Wine command; (exit code, output)."""
        try:
            done = subprocess.run(fixed(["wine"] + args), env=wine_env(self.prefix, self.display), cwd=cwd,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, b""
        return done.returncode, done.stdout or b""

    def windows_path(self, unix):
        """The Windows path of a Unix path of this machine's drive C:, else of its Z: drive."""
        drive = os.path.join(self.prefix, "drive_c")
        unix = os.path.abspath(unix)
        if unix.startswith(drive + os.sep):
            return "C:\\" + os.path.relpath(unix, drive).replace("/", "\\")
        return "Z:" + unix.replace("/", "\\")

    def unix_path(self, windows):
        """The Unix path of a path of drive C:, its names found without regard to case as Windows
        finds them (a name that is not there is taken as it is written)."""
        rest = windows[3:] if windows[:3].upper() == "C:\\" else windows
        path = os.path.join(self.prefix, "drive_c")
        for part in [p for p in rest.split("\\") if p]:
            try:
                names = {n.lower(): n for n in os.listdir(path)}
            except OSError:
                names = {}
            path = os.path.join(path, names.get(part.lower(), part))
        return path

    def run_setup(self, program, switches, timeout=240):
        """setup.exe (a Unix path) with the switches, in its own directory; its exit code (None
        when it did not end in time), after the clean-up program it started has ended."""
        log = os.path.join(self.prefix, "drive_c", "windows", "zev.log")
        if os.path.exists(log):
            os.remove(log)
        code, _ = self.wine([self.windows_path(program)] + switches, cwd=os.path.dirname(program), timeout=timeout)
        # The clean-up program goes on after the setup (it waits for the setup to end).
        runreport.wait_for(self.prefix, "clear.dex", 70)
        if code is not None and code > 127:
            code -= 256
        return code

    # ---- Looking at the machine

    def snapshot(self, folder):
        """registry.txt and files.txt into folder, as scripts/run.sh takes them."""
        os.makedirs(folder, exist_ok=True)
        query = os.path.join(folder, "query.bat")
        with open(query, "w", newline="\r\n") as f:
            f.write("@echo off\n")
            for key, recurse in SNAPSHOT_KEYS:
                f.write('reg query "%s"%s\n' % (key, " /s" if recurse else ""))
        _, out = self.wine(["cmd", "/c", self.windows_path(query)], capture=True, timeout=180)
        with open(os.path.join(folder, "registry.txt"), "wb") as f:
            f.write(out)
        with open(os.path.join(folder, "files.txt"), "w") as f:
            f.write("\n".join(runreport.file_list(self.prefix)) + "\n")

    def md5(self, windows_path):
        """The checksum of a file of drive C:, or None when it is not there."""
        path = self.unix_path(windows_path)
        try:
            with open(path, "rb") as f:
                return hashlib.md5(f.read()).hexdigest()
        except OSError:
            return None

    def service_state(self, name):
        """What sc query says of a service: its state number, or None when there is none."""
        _, out = self.wine(["sc", "query", name], capture=True)
        match = re.search(rb"STATE\s*:\s*(\d+)", out)
        return int(match.group(1)) if match else None

    def read_text(self, windows_path):
        try:
            with open(self.unix_path(windows_path), "rb") as f:
                return f.read().decode("latin-1")
        except OSError:
            return None


def lnkinfo(path):
    """The "Link information" of a shell link, read by lnkinfo: {label: value}; None when it is
    no link lnkinfo can read."""
    env = dict(os.environ, LC_ALL="C.UTF-8")
    done = subprocess.run(["lnkinfo", path], env=env, stdin=subprocess.DEVNULL, capture_output=True)
    if done.returncode != 0:
        return None
    fields, inside = {}, False
    for line in done.stdout.decode("utf-8", "replace").split("\n"):
        if line.startswith("Link information:"):
            inside = True
            continue
        if inside:
            if not line.strip():
                break
            label, _, value = line.strip().partition(":")
            fields[label.strip()] = value[1:] if value.startswith(" ") else value
    return fields


def difference(before, after):
    """What a run changed, from its two snapshots: the files made, removed and changed, and every
    value made, removed or changed with its data before and after."""
    fb, fa = runreport.read_files(before), runreport.read_files(after)
    lines = ["Files, before -> after:"]
    for rel in sorted(set(fb) | set(fa), key=str.lower):
        if fb.get(rel) != fa.get(rel):
            lines.append("  %s: %s -> %s" % (runreport.windows_path(rel), fb.get(rel), fa.get(rel)))
    rb, ra = runreport.read_registry(before), runreport.read_registry(after)
    lines.append("Registry keys made or removed:")
    for key in sorted(set(rb) ^ set(ra), key=str.lower):
        lines.append("  %s %s" % ("made" if key in ra else "removed", key))
    lines.append("Values, before -> after:")
    for key in sorted(set(rb) | set(ra), key=str.lower):
        vb, va = rb.get(key, {}), ra.get(key, {})
        for name in sorted(set(vb) | set(va), key=str.lower):
            if vb.get(name) != va.get(name):
                lines.append("  %s\\%s: %s -> %s" % (key, name, vb.get(name), va.get(name)))
    return lines
