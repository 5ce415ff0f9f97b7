#!/usr/bin/env python3
"""Checks RRT sentences read from standard input, each ending in CR LF, by IEC 61162-1 alone.

Every sentence: "$" + two-character talker + "RRT,", seven fields, the XOR checksum of the
characters between "$" and "*" as two upper-case hex digits, CR LF, at most 82 characters,
printable ASCII only, and no reserved character other than as the syntax places it ("^" only
as the start of a "^hh" escape). Prints one JSON array per sentence with the decoded fields
(escapes resolved, ISO 8859-1) and exits 1 with a message on the first fault.
"""
import json
import re
import sys

RESERVED = set('$*,!\\^~\x7f')


def fail(message, sentence):
    print("FAULT: %s: %r" % (message, sentence))
    sys.exit(1)


def decode(field, sentence):
    out = []
    i = 0
    while i < len(field):
        c = field[i]
        if c == '^':
            code = field[i + 1:i + 3]
            if not re.fullmatch(r'[0-9A-Fa-f]{2}', code):
                fail("broken escape", sentence)
            out.append(chr(int(code, 16)))
            i += 3
            continue
        if c in RESERVED:
            fail("unescaped reserved character %r" % c, sentence)
        out.append(c)
        i += 1
    return ''.join(out)


def main():
    data = sys.stdin.buffer.read()
    if not data:
        fail("no sentence", data)
    if not data.endswith(b'\r\n'):
        fail("no CR LF at the end", data)
    results = []
    for raw in data.split(b'\r\n')[:-1]:
        sentence = raw + b'\r\n'
        if len(sentence) > 82:
            fail("longer than 82 characters", sentence)
        if any(b < 0x20 or b > 0x7e for b in raw):
            fail("not printable ASCII", sentence)
        text = raw.decode('ascii')
        match = re.fullmatch(r'\$([A-Z0-9]{2})RRT,([^*]*)\*([0-9A-F]{2})', text)
        if not match:
            fail("not a $ttRRT sentence with an upper-case checksum", sentence)
        body = text[1:text.index('*')]
        checksum = 0
        for c in body:
            checksum ^= ord(c)
        if '%02X' % checksum != match.group(3):
            fail("checksum %02X, written %s" % (checksum, match.group(3)), sentence)
        fields = match.group(2).split(',')
        if len(fields) != 6:
            fail("%d data fields instead of 6" % len(fields), sentence)
        decoded = [decode(f, sentence) for f in fields]
        if decoded[2] and not re.fullmatch(r'[0-9]+', decoded[2]):
            fail("active waypoint not a number", sentence)
        for k in (3, 4, 5):
            if len(decoded[k]) > 1:
                fail("status field longer than one character", sentence)
        results.append([match.group(1)] + decoded)
    print(json.dumps(results))


if __name__ == '__main__':
    main()
