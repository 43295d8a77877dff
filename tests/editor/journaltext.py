#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Prints the text that Folivant's recovery journals in a folder hold, one journal a line (its
# typed pieces, in order), so that a test can wait until what it typed has reached the disk.
# usage: journaltext.py FOLDER
import glob
import struct
import sys
import zlib

MAGIC = b"FOLIVANT JOURNAL 1\n"


def qstring(data, at):
    (size,) = struct.unpack_from(">I", data, at)
    at += 4
    if size == 0xFFFFFFFF:
        return "", at
    return data[at:at + size].decode("utf-16-be", "surrogatepass"), at + size


def typed(path):
    data = open(path, "rb").read()
    if not data.startswith(MAGIC):
        return None
    at, pieces = len(MAGIC), []
    while at + 4 <= len(data):
        (size,) = struct.unpack_from(">I", data, at)
        body = data[at + 4:at + 4 + size]
        if len(body) < size or at + 8 + size > len(data):
            break
        (checksum,) = struct.unpack_from(">I", data, at + 4 + size)
        if zlib.crc32(body) != checksum:
            break
        if body[:1] == b"E":
            text, _ = qstring(body, 1 + 16)
            pieces.append(text)
        elif body[:1] == b"P":
            (count,) = struct.unpack_from(">I", body, 1)
            text, _ = qstring(body, 1 + 4 + count * 17)
            pieces.append(text)
        at += 8 + size
    return "".join(pieces)


for journal in sorted(glob.glob(sys.argv[1] + "/*.journal")):
    text = typed(journal)
    if text is not None:
        print(text.replace("\n", " "))
