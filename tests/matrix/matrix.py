#!/usr/bin/env python3
"""The matrix: every system and every kind of controller through the whole life (tests/matrix/life.py),
each cell judged from outside (tests/matrix/check.py). scripts/matrix.sh builds and starts it.

  matrix.py [--systems S,S] [--kinds K,K] [--slice] [--jobs N] [--out DIR] [--keep] [--doc FILE]

One chain a system and a kind: a machine of its own (a copy of a template prefix made for the
run, its big Wine libraries shared), the seven actions one after the other. The chains run side
by side (--jobs, default the number of cores, at most 12). Each cell keeps in
OUT/<system>-<kind>/<n>-<action>/ its answer file, its command and its verdict; a failing cell
also the log of the setup and diff.txt (what the run changed). The snapshots go once the cell is
judged, the machine once its chain ends (--keep keeps the machines). The table goes to the
standard output (and with --doc into a Markdown file); the exit code is 1 when a cell fails.

--slice runs a part that covers every kind once and every system once (the test command runs
it): one chain a kind, on the systems in turn.
"""
import argparse
import concurrent.futures
import datetime
import json
import os
import platform
import shutil
import subprocess
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check  # noqa: E402
import life  # noqa: E402
import machine  # noqa: E402

ROOT = machine.ROOT
PC_CARD_WITHOUT_DATABASE = "r3pcmcia-nodb"   # the PC Card on Windows NT without Services\Pcmcia\Database

# The slice of the test command: every kind once, every system once.
SLICE = [("win95", "r3pci"), ("win98", "r3usb"), ("nt351", "gsm"), ("nt40", "r3isa"), ("win2k", "korvopci"),
         ("nt40", "r3pcmcia"), ("win2k", PC_CARD_WITHOUT_DATABASE)]


def medium_of(build, kind, system):
    name = "r3pcmcia" if kind == PC_CARD_WITHOUT_DATABASE else kind
    return os.path.join(build, "matrix", "media", "%s-%s" % (name, "win9x" if life.is_win9x(system) else "nt"))


def run_chain(build, out, template, system, kind_name, keep):
    """The life of one kind on one system; the list of cell results."""
    folder = os.path.join(out, "%s-%s" % (system, kind_name))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    medium = medium_of(build, kind_name, system)
    kind = life.Kind(medium)
    steps = life.life(kind, system)
    box = machine.Machine(folder, system, template)
    results = []
    started = time.time()
    try:
        box.create(pcmcia_database=kind_name != PC_CARD_WITHOUT_DATABASE)
        model = check.Model(kind, system, box)
        failed_before = False
        for number, step in enumerate(steps, 1):
            cell = os.path.join(folder, "%d-%s" % (number, step.action))
            os.makedirs(cell)
            t0 = time.time()
            try:
                verdict, why = run_cell(box, model, kind, step, cell, medium)
            except Exception:  # a fault of the matrix itself is a failed cell, with its trace
                verdict, why = "fails", "the matrix: " + traceback.format_exc().strip().splitlines()[-1]
                with open(os.path.join(cell, "trace.txt"), "w") as f:
                    f.write(traceback.format_exc())
            # The cells after a failure run on a machine the plan did not foresee: they are
            # shown, and marked.
            if failed_before and verdict == "fails":
                why = "(after an earlier failure) " + why
            results.append(dict(system=system, kind=kind_name, action=step.action, verdict=verdict, why=why,
                                seconds=round(time.time() - t0, 1)))
            with open(os.path.join(cell, "verdict.txt"), "w") as f:
                f.write("%s\n%s\n" % (verdict, why))
            tidy_cell(cell, verdict)
            if verdict == "fails":
                failed_before = True
    finally:
        box.stop(remove=not keep)
        if not keep:
            shutil.rmtree(os.path.join(folder, "baseline"), ignore_errors=True)
    with open(os.path.join(folder, "results.json"), "w") as f:
        json.dump(dict(results=results, seconds=round(time.time() - started, 1)), f, indent=1)
    return results


def run_cell(box, model, kind, step, cell, medium):
    if life.is_win9x(box.system):
        hardware(box, medium, step.cards_before, cell)
    with open(os.path.join(cell, "answers.ini"), "w", newline="\r\n") as f:
        f.write(step.answers)
    box.snapshot(os.path.join(cell, "before"))
    model.note_before(cell)
    program = os.path.join(medium, "setup.exe") if step.program == "medium" else box.unix_path(life.INSTALL_DIR + "\\setup.exe")
    if not os.path.exists(program):
        return "fails", "no %s to start" % box.windows_path(program)
    switches = step.switches + ["-Answer", box.windows_path(os.path.join(cell, "answers.ini"))]
    with open(os.path.join(cell, "command.txt"), "w") as f:
        f.write("%s %s\n" % (box.windows_path(program), " ".join(switches)))
    code = box.run_setup(program, switches)
    log = box.unix_path("C:\\windows\\zev.log")
    if os.path.exists(log):
        shutil.copy(log, os.path.join(cell, "zev.log"))
    restarted = False
    if code == 4:
        # The user restarts Windows as the setup asked (the run answered "not now").
        box.restart()
        restarted = True
        if life.is_win9x(box.system):
            hardware(box, medium, step.cards_after, cell)
    box.snapshot(os.path.join(cell, "after"))
    return model.judge(step, code, cell, restarted)


def tidy_cell(cell, verdict):
    """A judged cell keeps its answer file, command and verdict; a failing one also its log and
    the difference the run made (diff.txt). The snapshots go: the disk holds many chains."""
    before, after = os.path.join(cell, "before"), os.path.join(cell, "after")
    if verdict != "works" and os.path.isdir(before) and os.path.isdir(after):
        with open(os.path.join(cell, "diff.txt"), "w") as f:
            f.write("\n".join(machine.difference(before, after)) + "\n")
    else:
        for name in ("zev.log", "hardware.txt"):
            if os.path.exists(os.path.join(cell, name)):
                os.remove(os.path.join(cell, name))
    shutil.rmtree(before, ignore_errors=True)
    shutil.rmtree(after, ignore_errors=True)


def hardware(box, medium, cards, cell):
    """The hardware installation of Windows 95 and 98 with the cards built in."""
    with open(os.path.join(cell, "hardware.txt"), "ab") as out:
        subprocess.run([os.path.join(ROOT, "scripts", "win9x-hardware.sh"), medium] + ([str(c) for c in cards] or ["none"]),
                       env=machine.wine_env(box.prefix, box.display), stdin=subprocess.DEVNULL, stdout=out,
                       stderr=subprocess.STDOUT, check=True)


# ---- The table

def kind_title(kind_name):
    return {"r3pci": "R3 PCI", "r3isa": "R3 ISA (SPIDs)", "r3pcmcia": "R3 PC Card", "r3usb": "R3 USB",
            "korvopci": "KORVO PCI (passive)", "gsm": "GSM serial link (passive)",
            PC_CARD_WITHOUT_DATABASE: "R3 PC Card, no Pcmcia\\Database"}[kind_name]


def cell_text(result):
    if result["verdict"] == "works":
        return "works" + (" (%s)" % result["why"] if result["why"] else "")
    return "%s: %s" % (result["verdict"], result["why"])


def table(results, markdown):
    lines = []
    head = ["system", "kind"] + [life.ACTION_TITLES[a] for a in life.ACTIONS]
    by_chain = {}
    for r in results:
        by_chain.setdefault((r["system"], r["kind"]), {})[r["action"]] = r
    order = {s: i for i, s in enumerate(life.SYSTEMS)}
    kinds = life.KINDS + [PC_CARD_WITHOUT_DATABASE]
    chains = sorted(by_chain, key=lambda c: (order[c[0]], kinds.index(c[1])))
    if markdown:
        lines.append("| " + " | ".join(head) + " |")
        lines.append("|" + "---|" * len(head))
        for chain in chains:
            cells = [chain[0], kind_title(chain[1])] + [cell_text(by_chain[chain][a]) if a in by_chain[chain] else "-"
                                                      for a in life.ACTIONS]
            lines.append("| " + " | ".join(c.replace("|", "/") for c in cells) + " |")
    else:
        for chain in chains:
            lines.append("%s, %s:" % (chain[0], kind_title(chain[1])))
            for a in life.ACTIONS:
                if a in by_chain[chain]:
                    lines.append("  %-30s %s" % (life.ACTION_TITLES[a], cell_text(by_chain[chain][a])))
    return lines


def machine_text():
    cpu = ""
    try:
        with open("/proc/cpuinfo") as f:
            cpu = next((l.split(":", 1)[1].strip() for l in f if l.startswith("model name")), "")
    except OSError:
        pass
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    return "%s, %d cores (%s), %s, %s" % (platform.node(), os.cpu_count(), cpu, platform.platform(), wine)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--systems", default=",".join(life.SYSTEMS))
    parser.add_argument("--kinds", default=",".join(life.KINDS + [PC_CARD_WITHOUT_DATABASE]))
    parser.add_argument("--slice", action="store_true")
    parser.add_argument("--jobs", type=int, default=min(os.cpu_count() or 2, 12))
    parser.add_argument("--build", default=os.environ.get("ZEV_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--out")
    parser.add_argument("--keep", action="store_true", help="keep the machines (prefixes) afterwards")
    parser.add_argument("--doc", help="write the table with the machine and the time into this Markdown file")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    out = os.path.abspath(args.out or os.path.join(build, "matrix", "runs"))
    if args.slice:
        chains = SLICE
    else:
        systems = args.systems.split(",")
        kinds = args.kinds.split(",")
        chains = [(s, k) for s in systems for k in kinds
                  if not (k == PC_CARD_WITHOUT_DATABASE and life.is_win9x(s))]
    for s, k in chains:
        if s not in life.SYSTEMS or k not in life.KINDS + [PC_CARD_WITHOUT_DATABASE]:
            parser.error("no system %s or kind %s" % (s, k))
    os.makedirs(out, exist_ok=True)
    template = os.path.join(out, "template")
    started = time.time()
    print("matrix: %d chains of %d actions, %d side by side; cells in %s" % (len(chains), len(life.ACTIONS), args.jobs, out),
          flush=True)
    machine.make_template(template, os.path.join(out, "template.log"))
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(run_chain, build, out, template, s, k, args.keep): (s, k) for s, k in chains}
        for future in concurrent.futures.as_completed(futures):
            s, k = futures[future]
            chain_results = future.result()
            results.extend(chain_results)
            bad = [r for r in chain_results if r["verdict"] != "works"]
            print("  %s %s: %s" % (s, k, "works" if not bad else "%d of %d cells not working" % (len(bad), len(chain_results))),
                  flush=True)
    shutil.rmtree(template, ignore_errors=True)
    minutes = (time.time() - started) / 60
    print()
    print("\n".join(table(results, markdown=False)))
    working = sum(1 for r in results if r["verdict"] == "works")
    summary = "%d of %d cells work; %.1f minutes on %s" % (working, len(results), minutes, machine_text())
    print()
    print(summary)
    if args.doc:
        write_doc(args.doc, results, minutes, chains)
    return 0 if working == len(results) else 1


def write_doc(path, results, minutes, chains):
    when = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    commit = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], capture_output=True, text=True).stdout.strip()
    working = sum(1 for r in results if r["verdict"] == "works")
    with open(os.path.join(HERE, "doc-head.md")) as f:
        head = f.read()
    body = [head.rstrip(), "",
            "Run of %s (commit %s): %d chains, %d of %d cells work, %.1f minutes." % (when, commit, len(chains), working,
                                                                                  len(results), minutes),
            "Machine: %s." % machine_text(), ""]
    body += table(results, markdown=True)
    with open(path, "w") as f:
        f.write("\n".join(body) + "\n")


if __name__ == "__main__":
    sys.exit(main())
