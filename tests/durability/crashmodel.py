"""The crash states of a list of operations, under an ordered and under a weak file system.

Ordered: the operations reach the disk in their order, so a crash leaves a prefix of them. Weak:
an operation is durable only once a sync that covers it has returned (its file's for bytes and
mode, its folder's for names, the whole file system's for all); until then it may be lost, or
land while an earlier one does not. A large write may land in part. This is the published way of
finding what a crash may leave (ALICE, OSDI 2014), on the calls of one run.
"""

import hashlib
import os
import random
import shutil
import stat

from crashtrace import Inode

# A write larger than this may land in part: it is split in two at a block's edge.
TEAR_AT = 4096
# Up to this many operations not yet durable, every choice of them is a state of its own.
EVERY_CHOICE = 8
# Past this many distinct states, the weak model's sampled states are left out.
STATE_CAP = 160


def tear(ops):
    """Large writes as two halves, each of which may land without the other."""
    out = []
    for op in ops:
        if op[0] == "write" and len(op[3]) > TEAR_AT:
            half = len(op[3]) // 2 // TEAR_AT * TEAR_AT or TEAR_AT
            out.append(("write", op[1], op[2], op[3][:half]))
            out.append(("write", op[1], op[2] + half, op[3][half:]))
        else:
            out.append(op)
    return out


def parent(path):
    return os.path.dirname(path)


def folders_of(op):
    if op[0] in ("link", "unlink", "mkdir"):
        return {parent(op[1])}
    if op[0] in ("rename", "exchange"):
        return {parent(op[1]), parent(op[2])}
    return set()


def made_durable(op, barrier):
    """Whether barrier, coming after op, makes op durable."""
    if barrier[0] == "syncall":
        return True
    if op[0] in ("write", "truncate", "chmod", "create"):
        return barrier[0] == "sync" and barrier[1] == op[1]
    folders = folders_of(op)
    # A rename is one step: durable once the folder it names its file in is synced.
    if op[0] == "rename":
        folders = {parent(op[2])}
    return barrier[0] == "syncnames" and barrier[1] in folders


EFFECTS = ("write", "truncate", "chmod", "create", "link", "unlink", "mkdir", "rename",
           "exchange")


def apply(initial, ops, chosen):
    """The state left when exactly the chosen operations reached the disk, in their order."""
    names, inodes = {}, {}
    for path, (number, kind, mode, data) in initial.items():
        inodes[number] = Inode(number, kind, mode, data)
        names[path] = number
    for index in chosen:
        op = ops[index]
        kind = op[0]
        # An operation on a file whose making was lost finds a file all the same: the worse case.
        if kind == "create":
            inodes.setdefault(op[1], Inode(op[1], "file", op[2]))
        elif kind == "mkdir":
            inodes.setdefault(op[2], Inode(op[2], "dir", op[3]))
            names[op[1]] = op[2]
        elif kind == "write":
            inode = inodes.setdefault(op[1], Inode(op[1], "file", 0o600))
            buf, offset, data = inode.data, op[2], op[3]
            if len(buf) < offset:
                buf.extend(b"\0" * (offset - len(buf)))
            buf[offset:offset + len(data)] = data
        elif kind == "truncate":
            buf = inodes.setdefault(op[1], Inode(op[1], "file", 0o600)).data
            del buf[op[2]:]
            buf.extend(b"\0" * (op[2] - len(buf)))
        elif kind == "chmod":
            inodes.setdefault(op[1], Inode(op[1], "file", 0o600)).mode = op[2]
        elif kind == "link":
            inodes.setdefault(op[2], Inode(op[2], "file", 0o600))
            names[op[1]] = op[2]
        elif kind == "unlink":
            if names.get(op[1]) == op[2]:
                del names[op[1]]
        elif kind == "rename":
            inodes.setdefault(op[3], Inode(op[3], "file", 0o600))
            if names.get(op[1]) == op[3]:
                del names[op[1]]
            names[op[2]] = op[3]
        elif kind == "exchange":
            names[op[1]], names[op[2]] = op[4], op[3]
    # A name whose folder never reached the disk is gone with it.
    root = min(initial, key=len)
    state = {}
    for path in sorted(names, key=len):
        if path == root or parent(path) in state:
            inode = inodes[names[path]]
            state[path] = (inode.kind, inode.mode,
                           None if inode.kind == "dir" else bytes(inode.data))
    return state


def crash_states(ops, initial, seed):
    """(state, said, k) for each distinct crash state: said, whether the success message was out
    when the crash came after the first k operations."""
    said_at = next((i for i, op in enumerate(ops) if op[0] == "said"), len(ops) + 1)
    found = {}
    must = []

    def add(chosen, k, essential):
        state = apply(initial, ops, chosen)
        said = k > said_at
        key = (state_key(state), said)
        if key not in found:
            found[key] = (state, said, k)
            (must if essential else extra).append(key)

    extra = []
    rng = random.Random(seed)
    effects = [i for i, op in enumerate(ops) if op[0] in EFFECTS]
    for k in range(len(ops) + 1):
        done = [i for i in effects if i < k]
        # Ordered: everything done so far has landed, in order.
        add(done, k, True)
        barriers = [j for j in range(k) if ops[j][0] in ("sync", "syncnames", "syncall")]
        forced = {i for i in done if any(j > i and made_durable(ops[i], ops[j]) for j in barriers)}
        loose = [i for i in done if i not in forced]
        if not loose:
            continue
        # Weak: any of the loose operations lost, every choice of them where they are few; else
        # each lost alone, each kept alone, all lost, and a sample of the rest.
        if len(loose) <= EVERY_CHOICE:
            for mask in range(1 << len(loose)):
                kept = {i for bit, i in enumerate(loose) if mask >> bit & 1}
                add(sorted(forced | kept), k, True)
            continue
        for i in loose:
            add([j for j in done if j != i], k, True)
            add(sorted(forced | {i}), k, True)
        add(sorted(forced), k, True)
        for _ in range(4 * len(loose)):
            add(sorted(forced | {i for i in loose if rng.random() < 0.5}), k, False)
    keys = must + sorted(extra, key=lambda key: hashlib.sha256(repr(key).encode()).hexdigest())
    keys = keys[:max(STATE_CAP, len(must))]
    return [found[key] for key in keys]


def state_key(state):
    return tuple(sorted((p, k, m, hashlib.sha256(d).hexdigest() if d is not None else None)
                        for p, (k, m, d) in state.items()))


def rebuild(root, state):
    """Lays the state out at root, in place of whatever was there."""
    shutil.rmtree(root, ignore_errors=True)
    for path in sorted(state, key=len):
        kind, mode, data = state[path]
        if kind == "dir":
            os.makedirs(path, exist_ok=True)
        else:
            with open(path, "wb") as f:
                f.write(data)
        os.chmod(path, mode & 0o7777)


def scan_world(root):
    """The folder as it is on disk, in the form of a state."""
    out = {}
    for folder, dirs, files in os.walk(root):
        for path in [folder] + [os.path.join(folder, f) for f in files]:
            st = os.lstat(path)
            data = None
            if stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    data = f.read()
            out[path] = ("dir" if stat.S_ISDIR(st.st_mode) else "file", stat.S_IMODE(st.st_mode),
                         data)
    return out
