#!/usr/bin/env python3
"""Every state a crash may leave of velstora-cli's writes, checked with velstora-cli itself.

Each case runs one command of the real program under strace, turns the recorded system calls
into file-system operations (names made, replaced, exchanged and removed; bytes written; syncs of
files, folders and the whole file system), and rebuilds in a scratch folder each state that a
crash may leave: under an ordered file system every prefix of the operations, under a weak one
every prefix with any operation that no sync has yet made durable lost (a large write torn in
two). Every distinct state is then checked with velstora-cli:

  - the save holds exactly its old or its new content;
  - when it holds the new one, the old one is in the backup or a generation and comes back;
  - the history lists, and each generation it lists reads;
  - once the command has said it succeeded, the save is new;
  - the command run again succeeds, leaves the save new and leaves no temporary name.

Each case runs with the file system's unnamed temporary files and its exchange of two names, and
again without the first (the exchange too, where the case exchanges names): a preloaded library
refuses them as such a file system does.

    crashstate.py --cli build/velstora-cli --shim build/.../libvelstora_nofeature_shim.so
                  [--only NAME] [--jobs N] [--keep DIR]

Ends with 77 when strace is missing. The states checked per case are bounded; the choice among
more is deterministic, so that every run checks the same ones.
"""


import argparse
import multiprocessing
import os
import re
import shutil
import subprocess
import sys
import tempfile

from crashmodel import crash_states, rebuild, scan_world, tear
from crashtrace import TRACED, Recorder, Unsupported, snapshot

SAVE_SIZE = 306617
TEMPORARY_NAME = re.compile(r"(tmp|swap|velstora-)", re.IGNORECASE)
KNOWN_NAME = re.compile(r"^(KOUKAI2\.(DAT|BAK)|path\.txt|\d{6,}-[0-9a-f]{16}\.gen|registry\.reg)$")


def pattern(seed):
    return bytes((i * 131 + seed * 7 >> 3) & 0xFF for i in range(SAVE_SIZE))


# ---------------------------------------------------------------------------------------------
# The cases: each sets the scene with the program itself, untraced, then runs one command.

SET = ["set", "game/KOUKAI2.DAT", "--slot", "2", "--character", "3", "courage=77"]
EARLIER_SET = ["set", "game/KOUKAI2.DAT", "--slot", "1", "--character", "1", "charm=5"]


class Case:
    def __init__(self, name, command, scene, said, expect, history=True, old_kept=True,
                 swaps=False):
        self.name, self.command, self.scene, self.said = name, command, scene, said
        self.expect = expect        # the new content: "changed", "backup" or "first" (the scene's)
        self.swaps = swaps          # whether it exchanges two names (else that switch is moot)
        self.history = history      # whether the history is there to list
        self.old_kept = old_kept    # whether the old content must come back (it has one)


def scene_plain(world):
    write_save(world, pattern(1))


def scene_written(world):
    write_save(world, pattern(1))
    world.run(EARLIER_SET)


def scene_deleted(world):
    scene_written(world)
    os.unlink(world.save)


def scene_no_history(world):
    write_save(world, pattern(1))
    # A file where the history's folder would go: the history cannot be kept at all.
    with open(os.path.join(world.data, "velstora"), "wb") as f:
        f.write(b"not a folder\n")


def write_save(world, data):
    with open(world.save, "wb") as f:
        f.write(data)


CASES = [
    Case("first-write", SET, scene_plain, "書き換えました", "changed"),
    Case("set", SET, scene_written, "書き換えました", "changed"),
    # The history alone keeps the file as it was.
    Case("set-no-backup", SET + ["--no-backup"], scene_written, "書き換えました", "changed"),
    Case("restore", ["restore", "game/KOUKAI2.DAT"], scene_written, "入れ替えました", "backup",
         swaps=True),
    Case("restore-original", ["restore", "game/KOUKAI2.DAT", "--from", "original"],
         scene_written, "戻しました", "first"),
    Case("restore-deleted", ["restore", "game/KOUKAI2.DAT", "--from", "original"],
         scene_deleted, "戻しました", "first", old_kept=False),
    Case("no-history", SET, scene_no_history, "書き換えました", "changed", history=False),
]
# What the file system offers: both features, or not the one, or not the other, or neither.
VARIANTS = {"kernel": {}, "named-temporary": {"VELSTORA_NO_TMPFILE": "1"},
            "no-exchange": {"VELSTORA_NO_EXCHANGE": "1"},
            "neither": {"VELSTORA_NO_TMPFILE": "1", "VELSTORA_NO_EXCHANGE": "1"}}
EXCHANGE_ONLY = ("no-exchange", "neither")


class World:
    """One case's folder: the save's folder, the history's and the settings' homes."""

    def __init__(self, top, cli, shim, variant):
        self.root = os.path.join(top, "world")
        self.game = os.path.join(self.root, "game")
        self.save = os.path.join(self.game, "KOUKAI2.DAT")
        self.backup = os.path.join(self.game, "KOUKAI2.BAK")
        self.data = os.path.join(self.root, "data")
        self.cli, self.top = cli, top
        self.env = dict(os.environ, XDG_DATA_HOME=self.data,
                        XDG_CONFIG_HOME=os.path.join(self.root, "config"),
                        XDG_RUNTIME_DIR=os.path.join(top, "run"), LC_ALL="C.UTF-8")
        self.preload = {}
        if VARIANTS[variant]:
            asan = os.environ.get("ASAN_OPTIONS", "")
            self.preload = dict(VARIANTS[variant], LD_PRELOAD=shim,
                                ASAN_OPTIONS=(asan + ":" if asan else "") +
                                "verify_asan_link_order=0")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)

    def fresh(self):
        shutil.rmtree(self.root, ignore_errors=True)
        for folder in (self.game, self.data, self.env["XDG_CONFIG_HOME"]):
            os.makedirs(folder)

    def run(self, args, check=True):
        done = subprocess.run([self.cli] + args, cwd=self.root, env=dict(self.env, **self.preload),
                              capture_output=True, timeout=60)
        if check and done.returncode != 0:
            raise RuntimeError("%s: exit %d: %s" % (" ".join(args), done.returncode,
                                                    text(done.stderr)))
        return done

    def record(self, args):
        trace = os.path.join(self.top, "trace")
        command = ["strace", "-f", "-qq", "-xx", "-s", str(4 * SAVE_SIZE), "-e", "trace=" + TRACED,
                   "-o", trace]
        # The leak checker cannot run under a tracer; every untraced run still has it.
        asan = self.preload.get("ASAN_OPTIONS", self.env.get("ASAN_OPTIONS", ""))
        traced = dict(self.preload, ASAN_OPTIONS=(asan + ":" if asan else "") + "detect_leaks=0")
        for key, value in traced.items():
            command += ["-E", "%s=%s" % (key, value)]
        done = subprocess.run(command + ["--", self.cli] + args, cwd=self.root, env=self.env,
                              capture_output=True, timeout=120)
        return done, trace


def text(said):
    return said.decode(errors="replace").strip()


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def generations(world):
    """The numbers history lists, or the reason it did not list."""
    done = world.run(["history", "game/KOUKAI2.DAT"], check=False)
    if done.returncode != 0:
        return None, "history: exit %d: %s" % (done.returncode, text(done.stderr))
    numbers = [int(m.group(1)) for m in re.finditer(rb"^ *(\d+) ", done.stdout, re.M)]
    return numbers, None


def leftovers(root, scene):
    """Names that are neither velstora's lasting ones nor the scene's own."""
    found = []
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            if path in scene:
                continue
            if TEMPORARY_NAME.search(name) or (name not in dirs and not KNOWN_NAME.match(name)):
                found.append(os.path.relpath(path, root))
    return found


def check_state(world, case, state, said, old, new, reference, scene):
    """What is wrong with one crash state, as a list of sentences (empty: nothing)."""
    faults = []
    rebuild(world.root, state)
    now = read(world.save)
    if now != old and now != new:
        faults.append("the save is neither old nor new (%s bytes)" %
                      ("no" if now is None else len(now)))
    if said and now != new:
        faults.append("the success was said, but the save is not new")
    numbers = []
    if case.history:
        numbers, why = generations(world)
        if why:
            faults.append(why)
        for number in numbers or []:
            got = world.run(["diff", "game/KOUKAI2.DAT@%d" % number, reference], check=False)
            if got.returncode not in (0, 1):
                faults.append("generation %d does not read: %s" %
                              (number, text(got.stderr)))
    if now == new and case.old_kept:
        faults += bring_back(world, numbers or [], old, reference)
    # The command once more, on the state as the crash left it.
    rebuild(world.root, state)
    again = world.run(case.command, check=False)
    if again.returncode != 0:
        faults.append("run again: exit %d: %s" % (again.returncode,
                                                  text(again.stderr)))
    elif case.expect == "backup":
        if sorted([read(world.save), read(world.backup)], key=repr) != \
                sorted([old, new], key=repr):
            faults.append("run again: the save and the backup are not the two contents")
    elif read(world.save) != new:
        faults.append("run again: the save is not new")
    left = leftovers(world.root, scene)
    if left:
        faults.append("run again: temporary names stay: " + ", ".join(left))
    return faults


def bring_back(world, numbers, old, reference):
    """Whether the old content comes back from a generation or the backup."""
    for number in numbers:
        if world.run(["diff", "game/KOUKAI2.DAT@%d" % number, reference],
                     check=False).returncode != 0:
            continue
        back = world.run(["restore", "game/KOUKAI2.DAT", "--from", str(number)], check=False)
        if back.returncode == 0 and read(world.save) == old:
            return []
        return ["generation %d holds the old content but does not bring it back" % number]
    if read(world.backup) == old:
        back = world.run(["restore", "game/KOUKAI2.DAT"], check=False)
        if back.returncode == 0 and read(world.save) == old:
            return []
        return ["the backup holds the old content but does not bring it back"]
    return ["the save is new, and the old content is neither in the backup nor a generation"]


def run_case(job):
    try:
        return check_case(*job)
    except Exception as e:  # one case's failure to run is its result, not the others' end
        return "%s/%s" % job[:2], ["the case could not run: %r" % e], 0


def check_case(case_name, variant, cli, shim, top):
    case = next(c for c in CASES if c.name == case_name)
    label = "%s/%s" % (case_name, variant)
    top = os.path.join(top, case_name + "-" + variant)
    os.makedirs(top)
    world = World(top, cli, shim, variant)
    world.fresh()
    case.scene(world)
    old = read(world.save)
    reference = os.path.join(top, "old.DAT")
    backup = read(world.backup)
    recorder = Recorder(world.root, world.root)
    recorder.scan()
    done, trace = world.record(case.command)
    if done.returncode != 0:
        return label, ["the command failed: exit %d: %s" %
                       (done.returncode, text(done.stderr))], 0
    try:
        with open(trace, encoding="ascii", errors="replace") as f:
            for line in f:
                recorder.line(line)
    except Unsupported as e:
        return label, ["the trace holds a call the model lacks: %s" % e], 0
    switches = VARIANTS[variant]
    if (recorder.unnamed and "VELSTORA_NO_TMPFILE" in switches) or \
            (recorder.exchanged and "VELSTORA_NO_EXCHANGE" in switches):
        return label, ["the preloaded library did not take away what it should"], 0
    new = read(world.save)
    # What generations are read against: the old content, or the new where there was none.
    with open(reference, "wb") as f:
        f.write(old if old is not None else new or b"")
    faults = []
    expected = {"backup": lambda: new == backup, "first": lambda: new == pattern(1),
                "changed": lambda: old is not None and len(new) == len(old)}[case.expect]
    if new is None or new == old or not expected():
        faults.append("the command did not leave the content it should")
    # The model must end where the real folder did, or its states mean nothing.
    if snapshot(recorder.names, recorder.inodes) != scan_world(world.root):
        faults.append("the operations recorded do not lead to the folder as it is")
    ops = tear(recorder.ops)
    if not any(op[0] == "said" and case.said.encode() in op[1] for op in ops):
        faults.append("the success message is not in the trace")
    ops = [op for op in ops if op[0] != "said" or case.said.encode() in op[1]]
    if faults:
        return label, faults, 0
    states = crash_states(ops, recorder.initial, label)
    for state, said, k in states:
        for fault in check_state(world, case, state, said, old, new, reference,
                                 recorder.initial):
            faults.append("crash after operation %d of %d%s: %s" %
                          (k, len(ops), " (after the success)" if said else "", fault))
    return label, faults, len(states)


def model_sees_unsynced_rename():
    """Whether the weak model finds the classic fault: a file renamed over another before its
    bytes were synced may be left empty, even once the program said it succeeded."""
    initial = {"/w": (0, "dir", 0o755, b""), "/w/f": (1, "file", 0o644, b"old")}
    ops = [("create", 2, 0o644), ("link", "/w/t", 2), ("write", 2, 0, b"new"),
           ("rename", "/w/t", "/w/f", 2), ("syncnames", "/w"), ("said", b"ok")]
    found = {(state["/w/f"][2], said) for state, said, _ in crash_states(ops, initial, "self")}
    return (b"", True) in found and (b"new", True) in found and (b"old", False) in found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--shim", required=True)
    parser.add_argument("--only", help="one case, or case/variant")
    parser.add_argument("--jobs", type=int, default=min(2, os.cpu_count() or 1))
    parser.add_argument("--keep", help="a folder to keep the worlds and traces in")
    args = parser.parse_args()
    if shutil.which("strace") is None:
        print("strace is missing: skipped")
        return 77
    if not model_sees_unsynced_rename():
        print("FAIL the weak model misses a rename whose bytes were not synced")
        return 1
    top = args.keep or tempfile.mkdtemp(prefix="velstora-crashstate-")
    os.makedirs(top, exist_ok=True)
    jobs = [(c.name, v, os.path.abspath(args.cli), os.path.abspath(args.shim), top)
            for c in CASES for v in VARIANTS
            if (c.swaps or v not in EXCHANGE_ONLY) and
            (not args.only or args.only in (c.name, "%s/%s" % (c.name, v)))]
    passed = failed = 0
    try:
        with multiprocessing.Pool(max(1, args.jobs)) as pool:
            for label, faults, count in pool.imap(run_case, jobs):
                if faults:
                    failed += 1
                    print("FAIL %s (%d states):" % (label, count))
                    for fault in faults[:20]:
                        print("    " + fault)
                    if len(faults) > 20:
                        print("    ... and %d more" % (len(faults) - 20))
                else:
                    passed += 1
                    print("ok   %s (%d states)" % (label, count))
                sys.stdout.flush()
    finally:
        if not args.keep:
            shutil.rmtree(top, ignore_errors=True)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
