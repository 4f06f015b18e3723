"""A board tree in memory: files (bytes) and directories by their path under
the tree's root, with the host's way of finding a DOS path text in it.

Paths are '/'-joined names relative to the root ("WC/DATA/VISITLOG.DAT");
the root itself is "".
"""

import posixpath

ROOT_MARK = "<ROOT>"  # stands for the tree's host directory in settings


class Tree:
    def __init__(self, files=None, dirs=None):
        self.files = dict(files or {})
        self.dirs = set(dirs or ())
        self.dirs.add("")
        for path in list(self.files) + list(self.dirs):
            parent = posixpath.dirname(path)
            while parent and parent not in self.dirs:
                self.dirs.add(parent)
                parent = posixpath.dirname(parent)

    def copy(self):
        return Tree(self.files, self.dirs)

    def is_file(self, path):
        return path is not None and path in self.files

    def is_dir(self, path):
        return path is not None and path in self.dirs

    def children(self, path):
        prefix = path + "/" if path else ""
        names = set()
        for entry in list(self.files) + list(self.dirs):
            if entry and entry.startswith(prefix) and entry != path:
                rest = entry[len(prefix):]
                if "/" not in rest:
                    names.add(rest)
        return names

    def open_failure(self, path):
        """The failure number of opening an existing file for reading, or 0."""
        if path is None:
            return 76
        if self.is_file(path):
            return 0
        if self.is_dir(path):
            return 75
        return 53 if self.is_dir(posixpath.dirname(path)) else 76

    def create_failure(self, path):
        """The failure number of creating (or emptying) a file, or 0."""
        if path is None:
            return 76
        if self.is_dir(path):
            return 75
        return 0 if self.is_dir(posixpath.dirname(path)) else 76


def _join(base, name):
    return name if not base else base + "/" + name


def resolve(tree, cwd, text, env):
    """The tree path that a DOS path text names, seen from cwd, or None when
    it lies on a drive without a VISITLOG_DRIVE_X setting.

    '\\' and '/' both separate; each part is the exact name when the tree
    holds it, else the one name that matches it case-blind, else the name as
    given (a file still to be made, or a missing one).
    """
    text = text.split("\0")[0]  # a file name ends at its first NUL byte
    text = text.replace("\\", "/")
    if len(text) >= 2 and text[1] == ":" and text[0].isalpha():
        setting = env.get("VISITLOG_DRIVE_" + text[0].upper())
        if not setting:
            return None
        base = setting.replace(ROOT_MARK, "").strip("/")
        text = text[2:]
    else:
        base = cwd
    parts = [] if not base else base.split("/")
    for name in text.split("/"):
        if name in ("", "."):
            continue
        if name == "..":
            if parts:
                parts.pop()
            continue
        here = "/".join(parts)
        if not tree.is_file(_join(here, name)) and not tree.is_dir(_join(here, name)):
            folded = [c for c in tree.children(here) if c.upper() == name.upper()]
            if len(folded) == 1:
                name = folded[0]
        parts.append(name)
    return "/".join(parts)
