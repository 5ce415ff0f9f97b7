#!/usr/bin/env python3
"""Reads an exported ENC list with Python's csv module, independent of the writer.

usage: check_enc_csv.py <file> <expected header date> <expected cell count> [<info text of the first cell>]

The header must be the nine titles with the date, every cell row nine fields and the empty
field after the closing separator; the information field must come back whole.
"""
import csv
import sys

path, date, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
info = sys.argv[4] if len(sys.argv) > 4 else None
with open(path, newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f, delimiter=";"))
header = ["SET", "NAME", "EDITION No", "UPDATE No", " UPDATE DATE", " EDITION", "INFORMATION", "PERMIT", "In " + date]
if rows[0] != header:
    sys.exit("header %r" % rows[0])
cells = rows[1:]
if len(cells) != count:
    sys.exit("%d cell rows, expected %d" % (len(cells), count))
for row in cells:
    if len(row) != 10 or row[9] != "":
        sys.exit("row %r has not nine fields and a closing separator" % row)
if info is not None and cells[0][6] != info:
    sys.exit("information %r, expected %r" % (cells[0][6], info))
print("ok: %d cells" % len(cells))
