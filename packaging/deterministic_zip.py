#!/usr/bin/env python3
"""Packs a folder into a ZIP archive whose bytes depend only on the files' names and contents.

Usage: deterministic_zip.py <folder> <archive.zip> <seconds since 1970>

Entries are sorted by name and all carry the given time (the commit's, so a package says when its
sources were written, not when it was made), Unix permissions rw-r--r-- or rwxr-xr-x (executables
stay executable when unpacked) and no extra fields. The folder's own name is the archive's top
folder, so unpacking gives one folder, never files strewn about.
"""

import os
import stat
import sys
import time
import zipfile


def entries(folder):
    """Every file and folder under `folder`, as (path on disk, name in the archive), sorted by name."""
    top = os.path.basename(os.path.normpath(folder))
    found = [(folder, top + "/")]
    for directory, subfolders, files in os.walk(folder):
        relative = os.path.relpath(directory, folder)
        prefix = top + "/" if relative == "." else f"{top}/{relative}/"
        found += [(os.path.join(directory, name), f"{prefix}{name}/") for name in subfolders]
        found += [(os.path.join(directory, name), prefix + name) for name in files]
    for path, _ in found:
        if os.path.islink(path):
            raise SystemExit(f"{path} is a link: a package holds the files themselves")
    return sorted(found, key=lambda entry: entry[1])


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__.strip().splitlines()[2])
    folder, archive, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    # ZIP times are local times without a zone from 1980 on, to two seconds: UTC is the stable choice.
    stamp = time.gmtime(max(seconds, 315532800))[:6]
    partial = archive + ".partial"
    with zipfile.ZipFile(partial, "w") as packed:
        for path, name in entries(folder):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3  # Unix, so that the permissions below are honoured
            if name.endswith("/"):
                info.external_attr = (stat.S_IFDIR | 0o755) << 16 | 0x10
                packed.writestr(info, b"")
                continue
            executable = os.stat(path).st_mode & stat.S_IXUSR
            info.external_attr = (stat.S_IFREG | (0o755 if executable else 0o644)) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as source:
                packed.writestr(info, source.read(), compresslevel=9)
    os.replace(partial, archive)


if __name__ == "__main__":
    main()
