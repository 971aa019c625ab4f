#!/usr/bin/env python3
"""Lists a ZIP archive with Python's zipfile in the format of `ziptool list`, as an
independent reading to compare with ours. A name with the UTF-8 flag is UTF-8; without it, a
Unicode path extra field (0x7075) whose CRC matches the stored name gives the name, then a
name made on Unix is its stored bytes, and everything else is code page 866.
With "--sort ByName" the entries are ordered with ASCII letters in upper case and "/" as "\\"."""
import struct
import sys
import zipfile
import zlib


def escaped(data: bytes) -> bytes:
    return (data.replace(b"\\", b"\\\\").replace(b"\t", b"\\t")
            .replace(b"\r", b"\\r").replace(b"\n", b"\\n").replace(b"\0", b"\\0"))


def unicode_path(extra: bytes, stored: bytes):
    at = 0
    while len(extra) - at >= 4:
        kind, size = struct.unpack_from("<HH", extra, at)
        data = extra[at + 4:at + 4 + size]
        at += 4 + size
        if len(data) < size:
            break
        if kind == 0x7075 and size >= 5 and data[0] == 1 and \
                struct.unpack_from("<I", data, 1)[0] == zlib.crc32(stored):
            try:
                return data[5:].decode("utf-8")
            except UnicodeDecodeError:
                pass
    return None


def name_of(info: zipfile.ZipInfo) -> bytes:
    if info.flag_bits & 0x800:
        return info.orig_filename.encode("utf-8")
    stored = info.orig_filename.encode("cp866")
    unicode = unicode_path(info.extra, stored)
    if unicode is not None:
        return unicode.encode("utf-8")
    if info.create_system == 3:
        return stored
    return info.orig_filename.encode("utf-8")


def main() -> None:
    out = sys.stdout.buffer
    by_name = sys.argv[1:3] == ["--sort", "ByName"]
    with zipfile.ZipFile(sys.argv[-1], metadata_encoding="cp866") as archive:
        infos = archive.infolist()
        if by_name:
            infos.sort(key=lambda info: name_of(info).upper().replace(b"/", b"\\"))
        for info in infos:
            y, mo, d, h, mi, s = info.date_time
            line = "\t%d\t%d\t%d\t%08X\t%04d-%02d-%02d %02d:%02d:%02d\t%04X\t" % (
                info.compress_type, info.compress_size, info.file_size,
                info.CRC, y, mo, d, h, mi, s, info.flag_bits)
            out.write(escaped(name_of(info).replace(b"\\", b"/")) + line.encode("utf-8")
                      + escaped(info.comment) + b"\n")
        out.write(b"comment\t" + escaped(archive.comment) + b"\n")


main()
