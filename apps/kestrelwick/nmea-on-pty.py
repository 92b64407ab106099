#!/usr/bin/env python3
"""A receiver on a pseudo-terminal: plays an NMEA log at its baud pace.

    apps/kestrelwick/nmea-on-pty.py LOG [--baud 9600] [--link PATH] [--once]

Prints the pseudo-terminal's device path (and, with --link, makes PATH a
symbolic link to it), then writes the log's sentences (comment lines and
blank lines left out, each ended with CR LF) as a receiver at that rate
sends them: ten bits a byte, so 9600 baud is 960 bytes a second. The log
is played again from its start until the script is stopped, unless --once
is given. What the program writes to the receiver is read and dropped.
While no program reads the line, what the line cannot hold is dropped, as
a receiver's output goes nowhere with no one listening.

Used with drive-receiver-under-xvfb.sh, which points the program's
receiver port at the device ([PORTS] COMn=<device> in its settings file).
"""

import argparse
import errno
import fcntl
import os
import pty
import select
import sys
import time
import tty


def sentences(path):
    with open(path, "rb") as log:
        for raw in log:
            line = raw.rstrip(b"\r\n")
            if line and not line.startswith(b"#"):
                yield line + b"\r\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("log")
    parser.add_argument("--baud", type=int, default=9600)
    parser.add_argument("--link", help="a symbolic link made to the device")
    parser.add_argument("--once", action="store_true", help="play the log once")
    args = parser.parse_args()

    lines = list(sentences(args.log))
    if not lines:
        sys.exit("no sentences in " + args.log)
    master, slave = pty.openpty()
    # The far end is a serial line: no echo, no line editing. The slave
    # stays open here, so the line lives while the program closes and opens
    # it again.
    tty.setraw(slave)
    fcntl.fcntl(master, fcntl.F_SETFL, fcntl.fcntl(master, fcntl.F_GETFL) | os.O_NONBLOCK)
    device = os.ttyname(slave)
    if args.link:
        if os.path.lexists(args.link):
            os.unlink(args.link)
        os.symlink(device, args.link)
    print(device, flush=True)

    bytes_per_second = args.baud / 10.0
    while True:
        start = time.monotonic()
        sent = 0
        for line in lines:
            try:
                os.write(master, line)
            except OSError as e:
                if e.errno not in (errno.EAGAIN, errno.EIO):
                    raise
            sent += len(line)
            due = start + sent / bytes_per_second
            while True:
                wait = due - time.monotonic()
                if wait <= 0:
                    break
                readable, _, _ = select.select([master], [], [], wait)
                if readable:
                    try:
                        os.read(master, 4096)
                    except OSError:
                        pass
        if args.once:
            break


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
