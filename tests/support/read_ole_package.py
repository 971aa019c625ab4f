#!/usr/bin/env python3
"""Reads the embedded file packages of an RTF file, written from the published layouts alone:
the RTF object group's \\objdata (hex), the OLE1 ObjectHeader and EmbeddedObject, and the
Packager's native data. Prints one line per package: the file name (its Unicode copy when
there is one), a tab, the SHA-256 of its bytes."""

import hashlib
import re
import struct
import sys


def u32(data, at):
    return struct.unpack_from('<I', data, at)[0], at + 4


def length_prefixed(data, at):
    length, at = u32(data, at)
    return data[at:at + length].rstrip(b'\0'), at + length


def nul_terminated(data, at):
    end = data.index(b'\0', at)
    return data[at:end], end + 1


def utf16(data, at):
    count, at = u32(data, at)
    return data[at:at + 2 * count].decode('utf-16-le'), at + 2 * count


def package(native):
    at = 2  # signature 2
    label, at = nul_terminated(native, at)
    path, at = nul_terminated(native, at)
    at += 4  # flags, type 3
    temp, at = length_prefixed(native, at)
    size, at = u32(native, at)
    data = native[at:at + size]
    at += size
    name = path.decode('cp1251')
    if at < len(native):
        _, at = utf16(native, at)
        _, at = utf16(native, at)
        name, at = utf16(native, at)
    return name, data


def main(path):
    text = open(path, 'rb').read().decode('latin-1')
    for match in re.finditer(r'\{\\\*\\objdata\s*([0-9a-fA-F\s]*)\}', text):
        data = bytes.fromhex(re.sub(r'\s', '', match.group(1)))
        version, at = u32(data, 0)
        format_id, at = u32(data, at)
        class_name, at = length_prefixed(data, at)
        if format_id != 2 or class_name != b'Package':
            continue
        _, at = length_prefixed(data, at)  # topic
        _, at = length_prefixed(data, at)  # item
        size, at = u32(data, at)
        name, data_bytes = package(data[at:at + size])
        print(name + '\t' + hashlib.sha256(data_bytes).hexdigest())


if __name__ == '__main__':
    main(sys.argv[1])
