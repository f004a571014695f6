"""strace's lines of one velstora-cli run as file-system operations, on a model of one folder.

Each operation is a tuple: ("create", inode, mode), ("write", inode, offset, bytes),
("truncate", inode, size), ("chmod", inode, mode), ("mkdir", path, inode, mode),
("link", path, inode), ("unlink", path, inode), ("rename", source, target, inode),
("exchange", first, second, first's inode, second's inode); the syncs ("sync", inode) of a file,
("syncnames", path) of a folder's names, ("syncall",) of the whole file system; and ("said", bytes)
for what the program wrote to its terminal.
"""

import os
import re
import stat

TRACED = ",".join([
    "open", "openat", "openat2", "creat", "close", "dup", "dup2", "dup3", "fcntl", "lseek",
    "write", "pwrite64", "writev", "pwritev", "pwritev2", "ftruncate", "truncate", "fallocate",
    "rename", "renameat", "renameat2", "link", "linkat", "symlink", "symlinkat", "unlink",
    "unlinkat", "mkdir", "mkdirat", "rmdir", "fsync", "fdatasync", "syncfs", "sync",
    "sync_file_range", "fchmod", "fchmodat", "chmod", "copy_file_range", "sendfile", "splice",
    "mmap", "chdir", "fchdir", "clone", "clone3", "fork", "vfork",
])

O_CREAT, O_EXCL, O_TRUNC, O_APPEND, O_DIRECTORY = 0o100, 0o200, 0o1000, 0o2000, 0o200000
O_TMPFILE = 0o20000000 | O_DIRECTORY
AT_FDCWD = -100
RENAME_NOREPLACE, RENAME_EXCHANGE = 1, 2


class Unsupported(Exception):
    """A call the model does not know: the test must learn it rather than guess."""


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
        if "resumed>" in text:
            raise Unsupported("calls of two threads at once")
        m = LINE.match(text)
        if not m:
            return
        pid, call, raw, result = int(m.group(1)), m.group(2), m.group(3), m.group(4)
        if result == "?":
            return
        rc = int(result, 0)
        if rc < 0:
            return
        args = split_args(raw)
        strings = [unhex(s).decode("utf-8", "surrogateescape") for s in HEX.findall(raw)]
        handler = getattr(self, "do_" + call, None)
        if handler is not None:
            handler(pid, args, strings, rc, raw)

    # --- one process, one thread: their descriptors are told apart by the calls' order alone

    def do_clone(self, pid, args, strings, rc, raw):
        raise Unsupported("a second thread or process")

    do_clone3 = do_fork = do_vfork = do_clone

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

    def stream_write(self, pid, fd, data):
        # The terminal's descriptors were open before the program: what goes there is said.
        if fd in (1, 2) and (pid, fd) not in self.fds:
            self.ops.append(("said", data))
        else:
            self.data_write(self.fds.get((pid, fd)), data)

    def do_write(self, pid, args, strings, rc, raw):
        self.stream_write(pid, int(args[0]), unhex(HEX.search(raw).group(1))[:rc])

    def do_pwrite64(self, pid, args, strings, rc, raw):
        data = unhex(HEX.search(raw).group(1))[:rc]
        self.data_write(self.fds.get((pid, int(args[0]))), data, int(args[-1]))

    def do_writev(self, pid, args, strings, rc, raw):
        self.stream_write(pid, int(args[0]), b"".join(unhex(s) for s in HEX.findall(raw))[:rc])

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
