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
again without them (a preloaded library refuses both, as such a file system does).

    crashstate.py --cli build/velstora-cli --shim build/.../libvelstora_nofeature_shim.so
                  [--only NAME] [--jobs N] [--keep DIR]

Ends with 77 when strace is missing. The states checked per case are bounded; the choice among
more is deterministic, so that every run checks the same ones.
"""

import argparse
import hashlib
import multiprocessing
import os
import random
import re
import shutil
import stat
import subprocess
import sys
import tempfile

SAVE_SIZE = 306617
# Past this many distinct states per case, the weak model's extra states are sampled.
STATE_CAP = 160
# A write larger than this may land in part: it is split in two at a block's edge.
TEAR_AT = 4096

TRACED = ",".join([
    "open", "openat", "openat2", "creat", "close", "dup", "dup2", "dup3", "fcntl", "lseek",
    "write", "pwrite64", "writev", "pwritev", "pwritev2", "ftruncate", "truncate", "fallocate",
    "rename", "renameat", "renameat2", "link", "linkat", "symlink", "symlinkat", "unlink",
    "unlinkat", "mkdir", "mkdirat", "rmdir", "fsync", "fdatasync", "syncfs", "sync",
    "sync_file_range", "fchmod", "fchmodat", "chmod", "copy_file_range", "sendfile", "splice",
    "mmap", "chdir", "fchdir",
])

O_CREAT, O_EXCL, O_TRUNC, O_APPEND, O_DIRECTORY = 0o100, 0o200, 0o1000, 0o2000, 0o200000
O_TMPFILE = 0o20000000 | O_DIRECTORY
AT_FDCWD = -100
AT_REMOVEDIR = 0x200
RENAME_NOREPLACE, RENAME_EXCHANGE = 1, 2
TEMPORARY_NAME = re.compile(r"(tmp|swap|velstora-)", re.IGNORECASE)
KNOWN_NAME = re.compile(r"^(KOUKAI2\.(DAT|BAK)|path\.txt|\d{6,}-[0-9a-f]{16}\.gen|registry\.reg)$")


class Unsupported(Exception):
    """A call the model does not know: the test must learn it rather than guess."""


def pattern(seed):
    return bytes((i * 131 + seed * 7 >> 3) & 0xFF for i in range(SAVE_SIZE))


# ---------------------------------------------------------------------------------------------
# Recording: strace's lines into operations.

LINE = re.compile(r"^(\d+) +(\w+)\((.*)\) += (-?\d+|0x[0-9a-f]+|\?)(.*)$")
HEX = re.compile(r'"((?:\\x[0-9a-f]{2})*)"')


def unhex(text):
    return bytes.fromhex(text.replace("\\x", ""))


def split_args(text):
    """The top-level arguments of one call, as strace prints them."""
    args, depth, quoted, start = [], 0, False, 0
    for i, c in enumerate(text):
        if quoted:
            if c == '"':
                quoted = False
        elif c == '"':
            quoted = True
        elif c in "[{(":
            depth += 1
        elif c in "]})":
            depth -= 1
        elif c == "," and depth == 0:
            args.append(text[start:i].strip())
            start = i + 1
    if text.strip():
        args.append(text[start:].strip())
    return args


def flag_value(text, names):
    value = 0
    for part in text.split("|"):
        part = part.strip()
        if part in names:
            value |= names[part]
        elif re.fullmatch(r"0[0-7]*|\d+|0x[0-9a-f]+", part):
            value |= int(part, 0)
    return value


OPEN_FLAGS = {"O_CREAT": O_CREAT, "O_EXCL": O_EXCL, "O_TRUNC": O_TRUNC, "O_APPEND": O_APPEND,
              "O_DIRECTORY": O_DIRECTORY, "O_TMPFILE": O_TMPFILE}


class Inode:
    def __init__(self, number, kind, mode, data=b""):
        self.number, self.kind, self.mode, self.data = number, kind, mode, bytearray(data)


class Recorder:
    """Plays the calls on a model of the folder under root, keeping what each one did."""

    def __init__(self, root, cwd):
        self.root, self.cwd = root, cwd
        self.names = {}    # path -> inode number
        self.inodes = {}   # number -> Inode, the content at the end
        self.fds = {}      # (pid, fd) -> open file: {"inode", "path", "pos", "append"}
        self.ops = []
        self.initial = None
        self.unnamed = self.exchanged = 0  # how often the two features were used

    def scan(self):
        """The folder as the command finds it."""
        for folder, dirs, files in os.walk(self.root):
            for name in [folder] + [os.path.join(folder, f) for f in files]:
                st = os.lstat(name)
                if stat.S_ISDIR(st.st_mode):
                    self.new_inode("dir", stat.S_IMODE(st.st_mode), path=name)
                elif stat.S_ISREG(st.st_mode):
                    with open(name, "rb") as f:
                        self.new_inode("file", stat.S_IMODE(st.st_mode), f.read(), path=name)
                else:
                    raise Unsupported("no files but files and folders here: " + name)
        self.initial = {path: (number, self.inodes[number].kind, self.inodes[number].mode,
                               bytes(self.inodes[number].data))
                        for path, number in self.names.items()}

    def new_inode(self, kind, mode, data=b"", path=None):
        number = len(self.inodes)
        self.inodes[number] = Inode(number, kind, mode, data)
        if path is not None:
            self.names[path] = number
        return number

    def inside(self, path):
        return path is not None and (path == self.root or path.startswith(self.root + "/"))

    def resolve(self, pid, dirfd, name):
        if name.startswith("/"):
            base = "/"
        elif dirfd == AT_FDCWD:
            base = self.cwd
        else:
            entry = self.fds.get((pid, dirfd))
            base = entry["path"] if entry else None
            if base is None:
                return None
        return os.path.normpath(os.path.join(base, name))

    def proc_fd(self, pid, path):
        m = re.fullmatch(r"/proc/(self|\d+)/fd/(\d+)", path or "")
        return self.fds.get((pid, int(m.group(2)))) if m else None

    def emit(self, *op):
        self.ops.append(op)
        kind = op[0]
        if kind == "write":
            _, number, offset, data = op
            buf = self.inodes[number].data
            if len(buf) < offset:
                buf.extend(b"\0" * (offset - len(buf)))
            buf[offset:offset + len(data)] = data
        elif kind == "truncate":
            buf = self.inodes[op[1]].data
            del buf[op[2]:]
            buf.extend(b"\0" * (op[2] - len(buf)))
        elif kind == "chmod":
            self.inodes[op[1]].mode = op[2]
        elif kind in ("link", "mkdir"):
            self.names[op[1]] = op[2]
        elif kind == "unlink":
            self.names.pop(op[1], None)
        elif kind == "rename":
            _, source, target, number = op
            self.names.pop(source, None)
            self.names[target] = number
        elif kind == "exchange":
            _, first, second, a, b = op
            self.names[first], self.names[second] = b, a

    def data_write(self, entry, data, offset=None):
        if entry is None or entry["inode"] is None or not data:
            return
        if offset is None:
            offset = len(self.inodes[entry["inode"]].data) if entry["append"] else entry["pos"]
            entry["pos"] = offset + len(data)
        self.emit("write", entry["inode"], offset, bytes(data))

    def line(self, text):
        m = LINE.match(text)
        if not m:
            return
        pid, call, raw, result = int(m.group(1)), m.group(2), m.group(3), m.group(4)
        if result == "?":
            return
        rc = int(result, 0)
        if rc < 0 and call not in ("lseek",):
            return
        args = split_args(raw)
        strings = [unhex(s).decode("utf-8", "surrogateescape") for s in HEX.findall(raw)]
        handler = getattr(self, "do_" + call, None)
        if handler is not None:
            handler(pid, args, strings, rc, raw)

    # --- opening and closing

    def open_at(self, pid, dirfd, name, flags, mode, rc):
        path = self.resolve(pid, dirfd, name)
        entry = {"inode": None, "path": None, "pos": 0, "append": bool(flags & O_APPEND)}
        self.fds[(pid, rc)] = entry
        if not self.inside(path):
            return
        if flags & O_TMPFILE == O_TMPFILE:
            entry["inode"] = self.new_inode("file", mode & ~0o022 & 0o7777)
            self.emit("create", entry["inode"], self.inodes[entry["inode"]].mode)
            self.unnamed += 1
            return
        number = self.names.get(path)
        if number is None:
            if not flags & O_CREAT:
                raise Unsupported("opened a name the model lacks: " + path)
            number = self.new_inode("file", mode & ~0o022 & 0o7777)
            self.emit("create", number, self.inodes[number].mode)
            self.emit("link", path, number)
        elif flags & O_TRUNC and self.inodes[number].kind == "file":
            self.emit("truncate", number, 0)
        entry["inode"] = number
        if self.inodes[number].kind == "dir":
            entry["path"] = path

    def do_openat(self, pid, args, strings, rc, raw):
        dirfd = AT_FDCWD if args[0] == "AT_FDCWD" else int(args[0])
        mode = int(args[3], 8) if len(args) > 3 else 0
        self.open_at(pid, dirfd, strings[0], flag_value(args[2], OPEN_FLAGS), mode, rc)

    def do_open(self, pid, args, strings, rc, raw):
        mode = int(args[2], 8) if len(args) > 2 else 0
        self.open_at(pid, AT_FDCWD, strings[0], flag_value(args[1], OPEN_FLAGS), mode, rc)

    def do_creat(self, pid, args, strings, rc, raw):
        self.open_at(pid, AT_FDCWD, strings[0], O_CREAT | O_TRUNC, int(args[1], 8), rc)

    def do_openat2(self, pid, args, strings, rc, raw):
        raise Unsupported("openat2")

    def do_close(self, pid, args, strings, rc, raw):
        self.fds.pop((pid, int(args[0])), None)

    def dup(self, pid, old, new):
        if (pid, old) in self.fds:
            self.fds[(pid, new)] = self.fds[(pid, old)]

    def do_dup(self, pid, args, strings, rc, raw):
        self.dup(pid, int(args[0]), rc)

    def do_dup2(self, pid, args, strings, rc, raw):
        self.dup(pid, int(args[0]), rc)

    do_dup3 = do_dup2

    def do_fcntl(self, pid, args, strings, rc, raw):
        if args[1].startswith("F_DUPFD"):
            self.dup(pid, int(args[0]), rc)

    def do_lseek(self, pid, args, strings, rc, raw):
        entry = self.fds.get((pid, int(args[0])))
        if entry is not None and rc >= 0:
            entry["pos"] = rc

    def do_chdir(self, pid, args, strings, rc, raw):
        self.cwd = self.resolve(pid, AT_FDCWD, strings[0])

    def do_fchdir(self, pid, args, strings, rc, raw):
        entry = self.fds.get((pid, int(args[0])))
        self.cwd = entry["path"] if entry and entry["path"] else self.cwd

    # --- bytes

    def do_write(self, pid, args, strings, rc, raw):
        fd = int(args[0])
        data = unhex(HEX.search(raw).group(1))[:rc]
        if fd in (1, 2):
            self.ops.append(("said", data))
            return
        self.data_write(self.fds.get((pid, fd)), data)

    def do_pwrite64(self, pid, args, strings, rc, raw):
        data = unhex(HEX.search(raw).group(1))[:rc]
        self.data_write(self.fds.get((pid, int(args[0]))), data, int(args[-1]))

    def do_writev(self, pid, args, strings, rc, raw):
        data = b"".join(unhex(s) for s in HEX.findall(raw))[:rc]
        self.data_write(self.fds.get((pid, int(args[0]))), data)

    def do_pwritev(self, pid, args, strings, rc, raw):
        data = b"".join(unhex(s) for s in HEX.findall(raw))[:rc]
        self.data_write(self.fds.get((pid, int(args[0]))), data, int(args[3]))

    do_pwritev2 = do_pwritev

    def do_ftruncate(self, pid, args, strings, rc, raw):
        entry = self.fds.get((pid, int(args[0])))
        if entry and entry["inode"] is not None:
            self.emit("truncate", entry["inode"], int(args[1]))

    def do_truncate(self, pid, args, strings, rc, raw):
        number = self.names.get(self.resolve(pid, AT_FDCWD, strings[0]))
        if number is not None:
            self.emit("truncate", number, int(args[1]))

    def do_fallocate(self, pid, args, strings, rc, raw):
        entry = self.fds.get((pid, int(args[0])))
        if entry and entry["inode"] is not None and args[1] in ("0", "FALLOC_FL_ZERO_RANGE"):
            end = int(args[2]) + int(args[3])
            if end > len(self.inodes[entry["inode"]].data):
                self.emit("truncate", entry["inode"], end)

    def copy(self, pid, source_fd, target_fd, length, source_offset, rc):
        source = self.fds.get((pid, source_fd))
        target = self.fds.get((pid, target_fd))
        if source is None or source["inode"] is None:
            if target is not None and target["inode"] is not None:
                raise Unsupported("a copy from outside the folder")
            return
        start = source["pos"] if source_offset is None else source_offset
        data = bytes(self.inodes[source["inode"]].data[start:start + rc])
        if source_offset is None:
            source["pos"] += rc
        self.data_write(target, data)

    def do_copy_file_range(self, pid, args, strings, rc, raw):
        if args[1] != "NULL" or args[3] != "NULL":
            raise Unsupported("copy_file_range with offsets")
        self.copy(pid, int(args[0]), int(args[2]), int(args[4]), None, rc)

    def do_sendfile(self, pid, args, strings, rc, raw):
        offset = None if args[2] == "NULL" else int(args[2].strip("[]").split("=>")[0])
        self.copy(pid, int(args[1]), int(args[0]), int(args[3]), offset, rc)

    def do_splice(self, pid, args, strings, rc, raw):
        raise Unsupported("splice")

    def do_mmap(self, pid, args, strings, rc, raw):
        entry = self.fds.get((pid, int(args[4]))) if args[4].lstrip("-").isdigit() else None
        if entry and entry["inode"] is not None and "MAP_SHARED" in args[3] and \
                "PROT_WRITE" in args[2]:
            raise Unsupported("a file written through a shared mapping")

    # --- names

    def do_mkdir(self, pid, args, strings, rc, raw):
        self.make_folder(self.resolve(pid, AT_FDCWD, strings[0]), int(args[1], 8))

    def do_mkdirat(self, pid, args, strings, rc, raw):
        dirfd = AT_FDCWD if args[0] == "AT_FDCWD" else int(args[0])
        self.make_folder(self.resolve(pid, dirfd, strings[0]), int(args[2], 8))

    def make_folder(self, path, mode):
        if self.inside(path):
            number = self.new_inode("dir", mode & ~0o022)
            self.emit("mkdir", path, number, mode & ~0o022)

    def link(self, pid, source, target, follow):
        entry = self.proc_fd(pid, source)
        if entry is not None and follow:
            number = entry["inode"]
        else:
            number = self.names.get(source)
        if self.inside(target):
            if number is None:
                raise Unsupported("a link to a file the model lacks: " + str(source))
            self.emit("link", target, number)

    def do_link(self, pid, args, strings, rc, raw):
        self.link(pid, self.resolve(pid, AT_FDCWD, strings[0]),
                  self.resolve(pid, AT_FDCWD, strings[1]), False)

    def do_linkat(self, pid, args, strings, rc, raw):
        source_dir = AT_FDCWD if args[0] == "AT_FDCWD" else int(args[0])
        target_dir = AT_FDCWD if args[2] == "AT_FDCWD" else int(args[2])
        source = strings[0]
        entry = self.proc_fd(pid, source)
        source = source if entry else self.resolve(pid, source_dir, source)
        self.link(pid, source, self.resolve(pid, target_dir, strings[1]),
                  "AT_SYMLINK_FOLLOW" in args[4])

    def do_symlink(self, pid, args, strings, rc, raw):
        if self.inside(self.resolve(pid, AT_FDCWD, strings[1])):
            raise Unsupported("a symbolic link made")

    do_symlinkat = do_symlink

    def unlink(self, path):
        if self.inside(path) and path in self.names:
            self.emit("unlink", path, self.names[path])

    def do_unlink(self, pid, args, strings, rc, raw):
        self.unlink(self.resolve(pid, AT_FDCWD, strings[0]))

    def do_unlinkat(self, pid, args, strings, rc, raw):
        dirfd = AT_FDCWD if args[0] == "AT_FDCWD" else int(args[0])
        self.unlink(self.resolve(pid, dirfd, strings[0]))

    def do_rmdir(self, pid, args, strings, rc, raw):
        self.unlink(self.resolve(pid, AT_FDCWD, strings[0]))

    def rename(self, source, target, flags):
        if not self.inside(source) and not self.inside(target):
            return
        if not (self.inside(source) and self.inside(target)):
            raise Unsupported("a rename across the folder's edge")
        if flags & RENAME_EXCHANGE:
            self.exchanged += 1
            self.emit("exchange", source, target, self.names[source], self.names[target])
        else:
            self.emit("rename", source, target, self.names[source])

    def do_rename(self, pid, args, strings, rc, raw):
        self.rename(self.resolve(pid, AT_FDCWD, strings[0]),
                    self.resolve(pid, AT_FDCWD, strings[1]), 0)

    def do_renameat(self, pid, args, strings, rc, raw):
        first = AT_FDCWD if args[0] == "AT_FDCWD" else int(args[0])
        second = AT_FDCWD if args[2] == "AT_FDCWD" else int(args[2])
        flags = flag_value(args[4], {"RENAME_NOREPLACE": RENAME_NOREPLACE,
                                     "RENAME_EXCHANGE": RENAME_EXCHANGE}) if len(args) > 4 else 0
        self.rename(self.resolve(pid, first, strings[0]), self.resolve(pid, second, strings[1]),
                    flags)

    do_renameat2 = do_renameat

    # --- mode

    def do_fchmod(self, pid, args, strings, rc, raw):
        entry = self.fds.get((pid, int(args[0])))
        if entry and entry["inode"] is not None:
            self.emit("chmod", entry["inode"], int(args[1], 8))

    def do_fchmodat(self, pid, args, strings, rc, raw):
        dirfd = AT_FDCWD if args[0] == "AT_FDCWD" else int(args[0])
        number = self.names.get(self.resolve(pid, dirfd, strings[0]))
        if number is not None:
            self.emit("chmod", number, int(args[2], 8))

    def do_chmod(self, pid, args, strings, rc, raw):
        number = self.names.get(self.resolve(pid, AT_FDCWD, strings[0]))
        if number is not None:
            self.emit("chmod", number, int(args[1], 8))

    # --- syncs: a file's own content and mode; a folder's names too; everything

    def sync_fd(self, pid, fd):
        entry = self.fds.get((pid, fd))
        if entry is None or entry["inode"] is None:
            return
        self.ops.append(("sync", entry["inode"]))
        if entry["path"] is not None:
            self.ops.append(("syncnames", entry["path"]))

    def do_fsync(self, pid, args, strings, rc, raw):
        self.sync_fd(pid, int(args[0]))

    do_fdatasync = do_fsync

    def do_syncfs(self, pid, args, strings, rc, raw):
        self.ops.append(("syncall",))

    def do_sync(self, pid, args, strings, rc, raw):
        self.ops.append(("syncall",))

    def do_sync_file_range(self, pid, args, strings, rc, raw):
        pass  # starts write-back, promises nothing


def snapshot(names, inodes):
    """A state: each path with its kind, mode and bytes (None for a folder)."""
    out = {}
    for path, number in names.items():
        inode = inodes[number]
        out[path] = (inode.kind, inode.mode, None if inode.kind == "dir" else bytes(inode.data))
    return out


# ---------------------------------------------------------------------------------------------
# Crash states.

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
        if kind == "create":
            inodes.setdefault(op[1], Inode(op[1], "file", op[2]))
        elif kind == "mkdir":
            inodes.setdefault(op[2], Inode(op[2], "dir", op[3]))
        if kind == "write":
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
        elif kind == "mkdir":
            names[op[1]] = op[2]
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
    """(state, said) for each distinct crash state, said: whether the success message was out."""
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
        # Weak: each loose operation lost alone, each kept alone, all lost; then a sample.
        for i in loose:
            add([j for j in done if j != i], k, True)
            add(sorted(forced | {i}), k, True)
        add(sorted(forced), k, True)
        for _ in range(4):
            add(sorted(forced | {i for i in loose if rng.random() < 0.5}), k, False)
    keys = must + sorted(extra, key=lambda key: hashlib.sha256(repr(key).encode()).hexdigest())
    keys = keys[:max(STATE_CAP, len(must))]
    return [found[key] for key in keys]


def state_key(state):
    return tuple(sorted((p, k, m, hashlib.sha256(d).hexdigest() if d is not None else None)
                        for p, (k, m, d) in state.items()))


def rebuild(root, state):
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


# ---------------------------------------------------------------------------------------------
# The cases: each sets the scene with the program itself, untraced, then runs one command.

SET = ["set", "game/KOUKAI2.DAT", "--slot", "2", "--character", "3", "courage=77"]
EARLIER_SET = ["set", "game/KOUKAI2.DAT", "--slot", "1", "--character", "1", "charm=5"]


class Case:
    def __init__(self, name, command, scene, said, history=True, old_kept=True, swaps=False):
        self.name, self.command, self.scene, self.said = name, command, scene, said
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
    Case("first-write", SET, scene_plain, "書き換えました"),
    Case("set", SET, scene_written, "書き換えました"),
    Case("restore", ["restore", "game/KOUKAI2.DAT"], scene_written, "入れ替えました", swaps=True),
    Case("restore-original", ["restore", "game/KOUKAI2.DAT", "--from", "original"],
         scene_written, "戻しました"),
    Case("restore-deleted", ["restore", "game/KOUKAI2.DAT", "--from", "original"],
         scene_deleted, "戻しました", old_kept=False),
    Case("no-history", SET, scene_no_history, "書き換えました", history=False),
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
            self.preload = dict(VARIANTS[variant], LD_PRELOAD=shim,
                                ASAN_OPTIONS="verify_asan_link_order=0")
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
                                                    done.stderr.decode(errors="replace")))
        return done

    def record(self, args):
        trace = os.path.join(self.top, "trace")
        command = ["strace", "-f", "-qq", "-xx", "-s", str(4 * SAVE_SIZE), "-e", "trace=" + TRACED,
                   "-o", trace]
        for key, value in self.preload.items():
            command += ["-E", "%s=%s" % (key, value)]
        done = subprocess.run(command + ["--", self.cli] + args, cwd=self.root, env=self.env,
                              capture_output=True, timeout=120)
        return done, trace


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
        return None, "history: exit %d: %s" % (done.returncode, done.stderr.decode(errors="replace"))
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
                              (number, got.stderr.decode(errors="replace").strip()))
    if now == new and case.old_kept:
        faults += bring_back(world, numbers or [], old, reference)
    # The command once more, on the state as the crash left it.
    rebuild(world.root, state)
    again = world.run(case.command, check=False)
    if again.returncode != 0:
        faults.append("run again: exit %d: %s" % (again.returncode,
                                                  again.stderr.decode(errors="replace").strip()))
    elif case.command[:2] == ["restore", "game/KOUKAI2.DAT"] and len(case.command) == 2:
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
    case_name, variant, cli, shim, top = job
    case = next(c for c in CASES if c.name == case_name)
    label = "%s/%s" % (case_name, variant)
    top = os.path.join(top, case_name + "-" + variant)
    os.makedirs(top)
    world = World(top, cli, shim, variant)
    world.fresh()
    case.scene(world)
    old = read(world.save)
    reference = os.path.join(top, "old.DAT")
    expected = {"restore": read(world.backup)}.get(case_name)
    recorder = Recorder(world.root, world.root)
    recorder.scan()
    done, trace = world.record(case.command)
    if done.returncode != 0:
        return label, ["the command failed: exit %d: %s" %
                       (done.returncode, done.stderr.decode(errors="replace"))], 0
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
    if expected is not None and new != expected:
        faults.append("the command's result is not the content expected")
    if case.name == "restore-deleted" and new != pattern(1):
        faults.append("the deleted save did not come back as it was first")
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
    top = args.keep or tempfile.mkdtemp(prefix="velstora-crashstate-")
    os.makedirs(top, exist_ok=True)
    jobs = [(c.name, v, os.path.abspath(args.cli), os.path.abspath(args.shim), top)
            for c in CASES for v in VARIANTS
            if (c.swaps or v not in EXCHANGE_ONLY) and (not args.only or args.only in (c.name, "%s/%s" % (c.name, v)))]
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
