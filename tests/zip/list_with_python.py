#!/usr/bin/env python3
"""Lists a ZIP archive with Python's zipfile in the format of `ziptool list`, as an
independent reading to compare with ours. Names without the UTF-8 flag are code page 866."""
import sys
import zipfile


def escaped(data: bytes) -> bytes:
    return (data.replace(b"\\", b"\\\\").replace(b"\t", b"\\t")
            .replace(b"\r", b"\\r").replace(b"\n", b"\\n"))


def main() -> None:
    out = sys.stdout.buffer
    with zipfile.ZipFile(sys.argv[1], metadata_encoding="cp866") as archive:
        for info in archive.infolist():
            y, mo, d, h, mi, s = info.date_time
            line = "%s\t%d\t%d\t%d\t%08X\t%04d-%02d-%02d %02d:%02d:%02d\t%04X\t" % (
                info.orig_filename, info.compress_type, info.compress_size, info.file_size,
                info.CRC, y, mo, d, h, mi, s, info.flag_bits)
            out.write(line.encode("utf-8") + escaped(info.comment) + b"\n")
        out.write(b"comment\t" + escaped(archive.comment) + b"\n")


main()
