#!/usr/bin/env python3
"""A busy Elta R total station on a pseudo-terminal.

    apps/kestrelwick/busy-station-on-pty.py [--busy dropped|late|queued]
        [--late-seconds S] [--log FILE]

Prints the pseudo-terminal's device path, then answers as an Elta R whose
replies do not say which request they answer: the angle read ("FMW") gives
the angles, the measurement ("FMS") the slope distance with them, the
prism constant ("!KA") is taken. The first measurement is at target A on a
poor prism: it keeps the instrument busy, and its answer (10°, 90°,
201.010 m) is held until the next angle read or measurement arrives; it
goes out just after that request. That request (at target B) is then
dropped (--busy dropped), answered --late-seconds later (late), or answered
as soon as measured (queued). From then on every request is answered at
target B (200°, 85°, 54.321 m).

With --log every request and answer is written to FILE, one a line.

Used with drive-busy-station-under-xvfb.sh, which points the program's
instrument port at the device ([PORTS] COMn=<device> in its settings file).
"""

import argparse
import fcntl
import os
import pty
import select
import sys
import time
import tty

AT_A = b"SD|201.010|m|Hz|10.0000|V1|90.0000|DMS\r\n"
ANGLES_B = b"Hz|200.0000|V1|85.0000|DMS\r\n"
ALL_B = b"SD|54.321|m|Hz|200.0000|V1|85.0000|DMS\r\n"
MEASURING = 0.3


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--busy", choices=("dropped", "late", "queued"), default="dropped")
    parser.add_argument("--late-seconds", type=float, default=3.0)
    parser.add_argument("--log", help="a file that gets every request and answer")
    args = parser.parse_args()

    master, slave = pty.openpty()
    tty.setraw(slave)
    fcntl.fcntl(master, fcntl.F_SETFL, fcntl.fcntl(master, fcntl.F_GETFL) | os.O_NONBLOCK)
    print(os.ttyname(slave), flush=True)
    log = open(args.log, "ab", buffering=0) if args.log else None
    start = time.monotonic()

    def note(direction, text):
        if log is not None:
            log.write(b"%8.3f %s %s\n" % (time.monotonic() - start, direction, text.strip()))

    # (when, bytes) to send.
    queue = []

    def send_at(when, text):
        queue.append((when, text))
        queue.sort(key=lambda item: item[0])

    state = "idle"  # idle -> holding (A measured) -> done
    pending = b""
    while True:
        readable, _, _ = select.select([master], [], [], 0.02)
        if readable:
            try:
                pending += os.read(master, 4096)
            except OSError:
                pending = b""
        now = time.monotonic()
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            request = line.strip()
            note(b"->", request)
            reading = request in (b"FMW", b"FMS")
            own = ANGLES_B if request == b"FMW" else ALL_B
            if request.startswith(b"!KA"):
                send_at(now, b"Q\r\n")
            elif request.startswith(b"?K00"):
                send_at(now, b"Elta R on a pty\r\n")
            elif not reading:
                continue
            elif request == b"FMS" and state == "idle":
                state = "holding"
                note(b"..", b"busy: A held")
            elif state == "holding":
                state = "done"
                send_at(now + 0.05, AT_A)
                if args.busy == "late":
                    send_at(now + 0.05 + args.late_seconds, own)
                elif args.busy == "queued":
                    send_at(now + 0.05 + MEASURING, own)
                else:
                    note(b"..", b"dropped")
            else:
                send_at(now + (MEASURING if request == b"FMS" else 0.0), own)
        while queue and queue[0][0] <= time.monotonic():
            _, text = queue.pop(0)
            note(b"<-", text)
            try:
                os.write(master, text)
            except OSError:
                pass


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
