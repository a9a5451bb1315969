"""Reads the real window as a screen reader on Linux does, through the AT-SPI
accessibility bus: the tree before and after 生成, the caret line of the
result area as the caret moves, and the status bar. Run by atspi_check.sh
inside its own D-Bus session and X display."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TITLE = "线性同余随机数生成器 LCG"
events = []


def pump(seconds):
    """Delivers the bus's events for a while."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def walk(node, depth=0):
    yield node, depth
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def find(root, role, name=None):
    for node, _ in walk(root):
        if node.getRoleName() == role and (name is None or node.name == name):
            return node
    return None


def dump(root, title):
    """The tree, trimmed: each object's role and name, with the caret and the
    line at it for text."""
    print("--- " + title)
    for node, depth in walk(root):
        line = "  " * depth + node.getRoleName() + ' "' + node.name[:70] + '"'
        if node.getRoleName() in ("text", "entry"):
            text = node.queryText()
            line += " chars=%d caret=%d" % (text.characterCount, text.caretOffset)
        print(line)


def caret_line(node):
    text = node.queryText()
    line, _, _ = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
    return line.rstrip("\n")


def on_event(event):
    source = event.source
    events.append((event.type, source.getRoleName() if source else "?", source.name if source else "?", event.detail1))


def main():
    app = subprocess.Popen([sys.argv[1]])
    try:
        frame = None
        for _ in range(150):
            desktop = pyatspi.Registry.getDesktop(0)
            for a in desktop:
                if a is not None and a.name in ("lcg_app", "lcg-random"):
                    frame = find(a, "frame", TITLE)
            if frame is not None:
                break
            time.sleep(0.2)
        if frame is None:
            fail("the window did not appear on the accessibility bus; applications: %s"
                 % [a.name for a in pyatspi.Registry.getDesktop(0) if a is not None])
        dump(frame, "before 生成")
        pyatspi.Registry.registerEventListener(
            on_event, "object:text-caret-moved", "object:property-change:accessible-name",
            "object:text-selection-changed")
        view = find(frame, "text", "生成结果") or find(frame, "entry", "生成结果")
        if view is None:
            fail("no text object named 生成结果")
        button = find(frame, "push button", "生成")
        action = button.queryAction()
        action.doAction(0)
        pump(1.5)
        dump(frame, "after 生成")
        print("events during 生成: %s" % events)
        bar = find(frame, "status bar")
        if bar is None:
            fail("no object with the role status bar")
        print("status bar: " + bar.name)
        if not bar.name.startswith("生成 100 个 [ 100000, 999999 ] · 去重 · 种子: 985965 · 耗时 "):
            fail("the status bar's name is not the run's status text")
        named = [e for e in events if e[0].startswith("object:property-change:accessible-name") and e[1] == "status bar"]
        if len(named) != 1:
            fail("the status bar's new text was told %d times, not once" % len(named))
        if caret_line(view) != "1 621793":
            fail("the caret line after 生成 is %r" % caret_line(view))

        # Keys go to the focused result area, as a user's would.
        view.queryComponent().grabFocus()
        pump(0.5)
        for keys, want in (("Down", "2 214146"), ("Down", "3 189546"), ("ctrl+End", None), ("ctrl+Home", "1 621793")):
            events.clear()
            subprocess.run(["xdotool", "key", keys], check=True)
            pump(0.8)
            moved = [e for e in events if e[0] == "object:text-caret-moved" and e[2] == "生成结果"]
            caret = view.queryText().caretOffset
            line = caret_line(view)
            print("%-9s caret %5d  line %-10r  events %s" % (keys, caret, line, moved))
            if len(moved) != 1 or moved[0][3] != caret:
                fail("%s: expected one caret-moved event at %d" % (keys, caret))
            if want is not None and line != want:
                fail("%s: the caret line is %r, not %r" % (keys, line, want))
        print("OK: lines read at the caret, one caret event a move, the status bar named by the run")
    finally:
        app.terminate()
        app.wait()


main()
