#!/usr/bin/env python3
"""Writes archives a stranger's medium might hold in place of a backup, one per case.

usage: make-hostile-archives.py <output folder> <outside folder>
<outside folder> is an absolute path that extraction must never reach; each archive is named
after its case, and one line "<case> <file>" a case is printed.
"""
import io
import os
import sys
import tarfile
import zipfile


def tar_of(path, members):
    with tarfile.open(path, "w", format=tarfile.GNU_FORMAT) as archive:
        for info, data in members:
            archive.addfile(info, io.BytesIO(data) if data is not None else None)


def file_entry(name, data=b"hostile\n", mode=0o644):
    info = tarfile.TarInfo(name)
    info.size = len(data)
    info.mode = mode
    return info, data


def link_entry(name, target, kind=tarfile.SYMTYPE):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.linkname = target
    return info, None


def special_entry(name, kind):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.devmajor, info.devminor = 1, 3
    return info, None


def main():
    out, outside = sys.argv[1], sys.argv[2]
    cases = {
        "dotdot": [file_entry("../x")],
        "inner-dotdot": [file_entry("a/../../x")],
        "absolute": [file_entry(os.path.join(outside, "abs", "x"))],
        "link-to-outside-dir": [link_entry("l", outside), file_entry("l/f")],
        "link-up-then-file": [link_entry("up", "../.."), file_entry("up/f")],
        "link-after-name": [link_entry("here", "."), link_entry("p", "here/.."), file_entry("p/f")],
        "hardlink-absolute": [link_entry("h", os.path.join(outside, "secret"), tarfile.LNKTYPE)],
        "hardlink-dotdot": [link_entry("h", "../" + os.path.basename(outside) + "/secret", tarfile.LNKTYPE)],
        "char-device": [special_entry("null", tarfile.CHRTYPE)],
        "fifo": [special_entry("pipe", tarfile.FIFOTYPE)],
    }
    for name, members in cases.items():
        path = os.path.join(out, name + ".tar")
        tar_of(path, members)
        print(name, path)

    # A header declaring 8 GiB with no data behind it.
    huge = tarfile.TarInfo("huge")
    huge.size = 8 << 30
    path = os.path.join(out, "huge.tar")
    with open(path, "wb") as archive:
        archive.write(huge.tobuf(format=tarfile.GNU_FORMAT))
        archive.write(b"\0" * 1024)
    print("huge", path)

    # A name that is not UTF-8.
    path = os.path.join(out, "not-utf8.tar")
    with tarfile.open(path, "w", format=tarfile.GNU_FORMAT, encoding="latin-1") as archive:
        info = tarfile.TarInfo("caf\udce9", )
        info.size = 1
        archive.addfile(info, io.BytesIO(b"x"))
    print("not-utf8", path)

    path = os.path.join(out, "zip-dotdot.zip")
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("../x", b"hostile\n")
    print("zip-dotdot", path)


if __name__ == "__main__":
    main()
