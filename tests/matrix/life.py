"""The whole life of a controller in the matrix: the seven actions, what the user does in each
(the answer file of the run, written out here for the kind and the system) and what the machine
is to hold afterwards (the controllers, their protocols and numbers, the cards built in).

The actions, on one machine one after the other:
  install     the medium's setup: the first controller
  second      the medium's setup again: a second controller (a passive kind has one slot: the
              setup configures that controller again, with another protocol)
  setprot     the installed setup with -SetProt: controller 1 gets another protocol
  konfig      the installed setup without a switch (the configuration): every page passed as it
              stands, the Info button pressed for each controller; nothing is changed
  remove1     the registered uninstall command (setup.exe -Delete): controller 1 of two removed,
              controller 2 becomes controller 1 (a passive kind: its one controller removed)
  removelast  -Delete again: the last controller removed (a passive kind: nothing is installed,
              the setup of the medium says so and changes nothing)
  again       the medium's setup: the installation again, on the machine the removals left
On the Windows 95 family Windows installs each card before the setup (scripts/win9x-hardware.sh):
card 1 before the installation, card 2 before the second controller; the user takes a card out
after its controller was removed and puts card 1 back in before the installation again.
"""
import configparser
import os

ACTIONS = ["install", "second", "setprot", "konfig", "remove1", "removelast", "again"]
ACTION_TITLES = {
    "install": "install",
    "second": "a second controller",
    "setprot": "-SetProt of controller 1",
    "konfig": "configuration, Info on each",
    "remove1": "removal of one of two",
    "removelast": "removal of the last",
    "again": "installation again",
}
SYSTEMS = ["win95", "win98", "nt351", "nt40", "win2k"]
KINDS = ["r3pci", "r3isa", "r3pcmcia", "r3usb", "korvopci", "gsm"]
INSTALL_DIR = "C:\\ZEV\\ISDN"

# The radio buttons of the pages (the controls of the dialog templates).
CONTROLLER = {1: 455, 2: 456, 3: 457, 4: 458}
NEW_CONTROLLER = 459
COM_PORT = {1: 455, 2: 456}
IO_ADDRESS = {0x150: 460, 0x250: 461, 0x300: 462, 0x340: 463}
INTERRUPT = {3: 464, 4: 465, 5: 466, 6: 467, 7: 468, 10: 469, 11: 470, 12: 471, 15: 472}
# The protocol lists by their number in AddInfo0: the options 4001, 4002 ... in order.
PROTOCOL_LISTS = {0: ["DSS1", "1TR6"], 1: ["DSS1", "1TR6", "CT1", "VN3", "AUSTEL"], 2: ["NI1", "5ESS", "DSS1"]}


def is_win9x(system):
    return system in ("win95", "win98")


class Kind:
    """The card of a medium of the matrix (its matrix.ini, made by medium/kinds.cmake)."""

    def __init__(self, medium):
        ini = configparser.ConfigParser(interpolation=None)
        ini.optionxform = str
        ini.read(os.path.join(medium, "matrix.ini"))
        card = ini["Card"]
        self.medium = medium
        self.name = card["Kind"]
        self.key_name = card["KeyName"]
        self.type = int(card["Type"])
        self.display = card["Display"]
        self.inf = card["Inf"]
        self.test_program = card["TestProgram"]
        self.base = card["DriverBase"]
        self.active = card["Active"] == "1"
        self.bus = card["Bus"]
        self.protocol_list = int(card["ProtocolList"])
        self.readme = card["Readme"]
        self.enumerator = card["Enumerator"]
        self.instances = {1: card["Instance1"], 2: card["Instance2"]}
        self.cards = {1: (int(card["IoBase1"], 0), int(card["Irq1"])), 2: (int(card["IoBase2"], 0), int(card["Irq2"]))}

    @property
    def passive(self):
        return not self.active

    @property
    def serial(self):
        return self.bus == "serial"

    @property
    def asks_io(self):
        return self.bus in ("isa", "pccard")


class Controller:
    """A controller as the machine is to hold it."""

    def __init__(self, card, protocol, io=0, irq=0, spids=None, com=0):
        self.card = card          # the card (1 or 2) on the Windows 95 family
        self.protocol = protocol
        self.io = io
        self.irq = irq
        self.spids = spids        # ((SPID1, DN1), (SPID2, DN2)) for NI1 and 5ESS
        self.com = com

    def copy(self):
        return Controller(self.card, self.protocol, self.io, self.irq, self.spids, self.com)


SPIDS = {1: (("0101", "5551001"), ("0102", "5551002")), 2: (("0201", "5552001"), ("0202", "5552002"))}


class Step:
    """One action of the life: the program, its switches, the answer file, the cards built in
    before it, and the controllers the machine is to hold after it."""

    def __init__(self, action, program, switches, answers, cards_before, controllers, exit_code, nothing_changes=False,
                 refusal=None, cards_after=None, writes=None):
        self.action = action
        self.program = program            # "medium" or "installed"
        self.switches = switches
        self.answers = answers
        self.cards_before = cards_before  # Windows 95 family: the cards built in while it runs
        # and afterwards (the user takes out the card of a controller removed)
        self.cards_after = cards_before if cards_after is None else cards_after
        self.controllers = controllers    # after it, by controller number 1, 2
        self.exit_code = exit_code
        self.nothing_changes = nothing_changes
        self.refusal = refusal            # the message the setup refuses with
        # The controller whose configuration the step writes last (a removal: the one that
        # remains), None when it writes none.
        self.writes = writes


def section(lines, title, comment=None):
    if comment:
        lines.append("; " + comment)
    lines.append("[%s]" % title)


def page(lines, number, name, comment, **keys):
    section(lines, "Page %d" % number, comment)
    lines.append("Name=" + name)
    for key, value in keys.items():
        if value is not None:
            lines.append("%s=%s" % (key, value))
    lines.append("Button=Next")
    lines.append("")


def box(lines, number, answer, comment):
    section(lines, "Box %d" % number, comment)
    lines.append("Answer=" + answer)
    lines.append("")


def protocol_option(kind, protocol):
    return 4001 + PROTOCOL_LISTS[kind.protocol_list].index(protocol)


def setup_pages(lines, kind, system, controller_number, new, ctrl, first_installation, konfig=False, infos=()):
    """The pages of an installation or a configuration of controller_number with the settings of
    ctrl (the protocol, resources, numbers; None: every page as it stands)."""
    if not konfig:
        page(lines, 101, "Welcome", "The welcome page.")
        page(lines, 123, "Mode", "The mode page (where it is shown): the installation.", Mode=451)
    else:
        page(lines, 128, "Autostart", "The autostart page (an active controller): as it stands.")
    if kind.active:
        if new and not is_win9x(system):
            choice, why = NEW_CONTROLLER, "a new controller"
        else:
            choice, why = CONTROLLER[controller_number], "controller %d" % controller_number
            if new:
                why += ", which the hardware installation of Windows set up"
        extra = {}
        if infos:
            extra["Info"] = ",".join(str(CONTROLLER[n]) for n in infos)
            why += "; before that the Info button for controller " + " and ".join(str(n) for n in infos)
        page(lines, 117, "Controller", "The controller page: " + why + ".", Controller=choice, **extra)
    page(lines, 103, "InstallPath", "The install path page%s." % (": the medium's proposal, written out" if first_installation else " (read-only)"),
         Edit2000=INSTALL_DIR if first_installation else None)
    if ctrl is not None and kind.asks_io:
        page(lines, 115, "IoAndIrq", "The I/O address %X and the interrupt %d." % (ctrl.io, ctrl.irq),
             IoAddress=IO_ADDRESS[ctrl.io], Interrupt=INTERRUPT[ctrl.irq])
    if ctrl is not None and kind.serial:
        page(lines, 117, "Controller", "The COM port page: COM%d." % ctrl.com, Controller=COM_PORT[ctrl.com])
    if ctrl is not None and not kind.serial:
        page(lines, 111, "Protocol", "The protocol page: %s." % ctrl.protocol, Option=protocol_option(kind, ctrl.protocol))
        if ctrl.protocol in ("NI1", "5ESS"):
            for line, (spid, dn) in enumerate(ctrl.spids, 1):
                page(lines, 129, "SpidAndDn", "The SPID and the directory number of line %d." % line, Edit2000=spid, Edit2001=dn)
    if not konfig:
        page(lines, 113, "Copy", "The copy of the files.")
    for _ in range(3):
        page(lines, 130, "ControllerInfo", "A controller information page (the closing page, or the report of an Info button).")


def closing_boxes(lines, system):
    if system == "nt351":
        box(lines, 1057, "Yes", "Windows NT 3.51: Wine's Program Manager refuses items with arguments; go on without them.")
    box(lines, 37, "No", "The offer to restart Windows: not now (the matrix restarts the machine itself).")


def answer_file(kind, system, action, body):
    head = ["; The answer file of the matrix for %s on %s: %s (made by tests/matrix/life.py)." % (kind.name, system, ACTION_TITLES[action]), ""]
    return "\n".join(head + body) + "\n"


def life(kind, system):
    """The steps of the life of the kind on the system."""
    win9x = is_win9x(system)
    steps = []
    restart_code = 4

    def ctrl_for(card, protocol, com=1):
        io, irq = kind.cards[card] if kind.asks_io else (0, 0)
        return Controller(card, protocol, io, irq, SPIDS[card] if protocol in ("NI1", "5ESS") else None, com if kind.serial else 0)

    first_protocol = PROTOCOL_LISTS[kind.protocol_list][0] if not kind.serial else "DSS1"
    second_protocol = PROTOCOL_LISTS[kind.protocol_list][1] if not kind.serial else "DSS1"

    # install
    one = ctrl_for(1, first_protocol)
    body = []
    setup_pages(body, kind, system, 1, True, one, True)
    closing_boxes(body, system)
    # Windows 95 and 98 take the configuration at their next start; so does Windows NT for a PC
    # Card whose I/O address and interrupt were chosen (the driver is not started again for it).
    install_code = restart_code if win9x or kind.bus == "pccard" else 0
    steps.append(Step("install", "medium", [], answer_file(kind, system, "install", body), [1], {1: one}, install_code, writes=1))

    if kind.active:
        # second
        two = ctrl_for(2, second_protocol)
        body = []
        setup_pages(body, kind, system, 2, True, two, False)
        closing_boxes(body, system)
        steps.append(Step("second", "medium", [], answer_file(kind, system, "second", body), [1, 2], {1: one, 2: two},
                          restart_code, writes=2))
        # setprot: controller 1 gets the protocol the list has after the second (or DSS1)
        protocols = PROTOCOL_LISTS[kind.protocol_list]
        changed = one.copy()
        changed.protocol = protocols[2] if len(protocols) > 2 else protocols[1]
        changed.spids = None if changed.protocol not in ("NI1", "5ESS") else SPIDS[1]
        body = []
        setup_pages(body, kind, system, 1, False, changed, False, konfig=True)
        closing_boxes(body, system)
        steps.append(Step("setprot", "installed", ["-SetProt"], answer_file(kind, system, "setprot", body), [1, 2],
                          {1: changed, 2: two}, restart_code, writes=1))
        # konfig: every page as it stands, Info on both
        body = []
        setup_pages(body, kind, system, 1, False, None, False, konfig=True, infos=(1, 2))
        closing_boxes(body, system)
        steps.append(Step("konfig", "installed", [], answer_file(kind, system, "konfig", body), [1, 2],
                          {1: changed, 2: two}, 0, nothing_changes=True))
        # remove1: controller 1 of two; controller 2 becomes controller 1
        body = []
        page(body, 117, "Controller", "The controller page: controller 1.", Controller=CONTROLLER[1])
        page(body, 103, "InstallPath", "The install path page: the directory the files are removed from (read-only).")
        page(body, 121, "DeleteSuccess", "The closing page of a removal (a controller remains).")
        box(body, 37, "No", "The offer to restart Windows: not now (the matrix restarts the machine itself).")
        moved = two.copy()
        steps.append(Step("remove1", "installed", ["-Delete"], answer_file(kind, system, "remove1", body), [1, 2],
                          {1: moved}, restart_code, cards_after=[2], writes=1))
        # removelast: the card of controller 2 is the one left
        body = []
        page(body, 117, "Controller", "The controller page: controller 1, the last.", Controller=CONTROLLER[1])
        page(body, 103, "InstallPath", "The install path page: the directory the files are removed from (read-only).")
        steps.append(Step("removelast", "installed", ["-Delete"], answer_file(kind, system, "removelast", body), [2], {}, 0,
                          cards_after=[]))
    else:
        # second: the one slot configured again with the second protocol (the serial link:
        # the same port again)
        again = ctrl_for(1, second_protocol)
        body = []
        setup_pages(body, kind, system, 1, False, again, False)
        closing_boxes(body, system)
        steps.append(Step("second", "medium", [], answer_file(kind, system, "second", body), [1], {1: again}, restart_code, writes=1))
        # setprot: back to the first protocol (the serial link: to COM2)
        changed = ctrl_for(1, first_protocol, com=2)
        body = []
        setup_pages(body, kind, system, 1, False, changed, False, konfig=True)
        closing_boxes(body, system)
        steps.append(Step("setprot", "installed", ["-SetProt"], answer_file(kind, system, "setprot", body), [1], {1: changed},
                          restart_code, writes=1))
        # konfig: every page as it stands
        body = []
        setup_pages(body, kind, system, 1, False, None, False, konfig=True)
        closing_boxes(body, system)
        steps.append(Step("konfig", "installed", [], answer_file(kind, system, "konfig", body), [1], {1: changed}, 0,
                          nothing_changes=True))
        # remove1: the one controller
        body = []
        page(body, 103, "InstallPath", "The install path page: the directory the files are removed from (read-only).")
        steps.append(Step("remove1", "installed", ["-Delete"], answer_file(kind, system, "remove1", body), [1], {}, 0,
                          cards_after=[]))
        # removelast: nothing is installed; the medium's setup says so
        body = []
        page(body, 103, "InstallPath", "The install path page, should the setup show it.")
        steps.append(Step("removelast", "medium", ["-Delete"], answer_file(kind, system, "removelast", body), [], {}, 2,
                          nothing_changes=True, refusal=1022))

    # again
    body = []
    setup_pages(body, kind, system, 1, True, one, True)
    closing_boxes(body, system)
    steps.append(Step("again", "medium", [], answer_file(kind, system, "again", body), [1], {1: one}, install_code, writes=1))
    return steps
