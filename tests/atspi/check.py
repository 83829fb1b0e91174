"""Pelmar's main window through the real AT-SPI bus, as a screen reader reads it.

Run by scripts/atspi-check, which provides the X server, the session bus and the
accessibility bus. Starts Pelmar on a scratch copy of the demo folder, types a call, moves
on with Tab, opens the Data menu with Alt+D, ticks a box, saves and takes the save back,
and checks at each step what a screen reader is given: names, descriptions, and the
notifications that speak a result wherever the focus is.
"""

import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

WORK = os.environ["PELMAR_ATSPI_WORK"]
PROGRAM = os.environ["PELMAR_ATSPI_PROGRAM"]
FOLDER = os.path.join(WORK, "folder")

failures = []
passed = []
spoken = []  # the names of the notifications that showed, in order


def check(ok, what):
    print(("ok      " if ok else "FAILED  ") + what)
    (passed if ok else failures).append(what)


def pump(seconds):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(predicate, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        pump(0.1)
    return predicate()


def on_showing(event):
    try:
        if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
            spoken.append(event.source.name)
    except Exception:  # an object gone meanwhile
        pass


def keys(*sequence):
    subprocess.run(["xdotool", "key", "--delay", "120", *sequence], check=True)
    pump(0.3)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "150", text], check=True)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "pelmar":
            return app
    return None


def walk(obj):
    yield obj
    for child in obj:
        if child is not None:
            yield from walk(child)


def focused(app):
    for obj in walk(app):
        if obj.getState().contains(pyatspi.STATE_FOCUSED):
            return obj
    return None


def describe(obj):
    return "%s (%s): %r / %r" % (obj.name, obj.getRoleName(), obj.name, obj.description) if obj else "nothing"


def main():
    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    pelmar = subprocess.Popen([PROGRAM, FOLDER], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        app = wait_for(application, 20)
        check(app is not None, "Pelmar is on the accessibility bus")
        if app is None:
            return
        box = wait_for(lambda: focused(app))
        check(box is not None and box.name == "Call sign" and box.getRole() == pyatspi.ROLE_TEXT,
              "at start the focus is in the input box named \"Call sign\": " + describe(box))

        names = {obj.name for obj in walk(app) if obj.getRole() == pyatspi.ROLE_LIST}
        for name in ("List of Calls", "Selected calls"):
            check(name in names, "the list \"%s\" is named" % name)

        type_text("g4wn")
        box = wait_for(lambda: (lambda f: f if f and "QSO found" in f.description else None)(focused(app)))
        check(box is not None and box.description.startswith("G4WN: ") and "QSO found" in box.description,
              "after typing a call the input box carries the result: " + describe(box))
        pump(1.0)
        results = [s for s in spoken if "G4WN" in s]
        check(not any("not in log" in s for s in spoken), "no passing result of the half-typed call: %r" % spoken)

        keys("Tab")
        first = wait_for(lambda: (lambda f: f if f and f.getRole() == pyatspi.ROLE_CHECK_BOX else None)(focused(app)))
        check(first is not None and "G4WN" in first.name and re.search(r"\d\d\.\d\d\.\d{4}", first.name or ""),
              "the first grid box names the call and the QSO's date: " + describe(first))
        keys("Tab")
        second = focused(app)
        check(second is not None and second.name != first.name and "QSL received" in second.name,
              "the next box names its own QSO: " + describe(second))

        keys("alt+d")
        item = wait_for(lambda: next((o for o in walk(app) if o.name == "Show Backup Logfiles"
                                      and o.getState().contains(pyatspi.STATE_SHOWING)), None), 5)
        check(item is not None, "Alt+D opens the Data menu")
        keys("Escape", "Escape")
        box = focused(app)
        check(box is not None and box.getRole() == pyatspi.ROLE_CHECK_BOX,
              "the focus is back on the grid after the menu: " + describe(box))

        before = len(spoken)
        keys("space")
        keys("ctrl+s")
        said = wait_for(lambda: [s for s in spoken[before:] if s.startswith("Saved")], 5)
        check(bool(said), "Save Data is spoken: %r" % spoken[before:])

        before = len(spoken)
        keys("ctrl+z")
        question = wait_for(lambda: next((o for o in walk(pyatspi.Registry.getDesktop(0))
                                          if o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == "Yes"
                                          and o.getState().contains(pyatspi.STATE_SHOWING)), None), 5)
        check(question is not None, "Ctrl+Z asks whether to undo the last save")
        print("focus before the answer:", describe(focused(app)))
        keys("alt+y")
        box = wait_for(lambda: (lambda f: f if f and "undone" in (f.description or "") else None)(focused(app)), 5)
        said = [s for s in spoken[before:] if "undone" in s]
        check(box is not None or bool(said),
              "Undo Last Save is spoken: %s, %r" % (describe(focused(app)), spoken[before:]))
    finally:
        pelmar.terminate()
        try:
            pelmar.wait(5)
        except subprocess.TimeoutExpired:
            pelmar.kill()
    print("%d passed, %d failed" % (len(passed), len(failures)))


main()
sys.exit(1 if failures else 0)
