#!/usr/bin/python3
"""Prints gpsd's packet lexer verdict on each sentence line of a log.

One output line per input line that begins with "$": "1" when the lexer
took the line as an NMEA packet, "-1" when it refused it (gpsd's
BAD_PACKET), "0" when it gave something else. Each line is lexed alone, as
the receiver's port hands lines over one at a time. Uses Debian's
python3-gps; no daemon is started.
"""
import os
import sys

import gps.packet as packet


def verdict(line):
    reader, writer = os.pipe()
    os.write(writer, line + b"\r\n")
    os.close(writer)
    lexer = packet.new()
    answer = 0
    while True:
        length, kind, data, _ = lexer.get(reader)
        if length <= 0:
            break
        if kind == packet.NMEA_PACKET and data.rstrip(b"\r\n") == line:
            answer = 1
        elif kind == -1 and answer == 0:
            answer = -1
    os.close(reader)
    return answer


with open(sys.argv[1], "rb") as log:
    for raw in log:
        line = raw.rstrip(b"\r\n")
        if line.startswith(b"$"):
            print(verdict(line))
