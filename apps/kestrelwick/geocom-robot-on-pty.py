#!/usr/bin/env python3
"""A robotic total station speaking GeoCOM on a pseudo-terminal.

    apps/kestrelwick/geocom-robot-on-pty.py [--turn-seconds S | --hold-turn]
        [--hold-distance] [--distance 25.0] [--link PATH] [--log FILE]

Prints the pseudo-terminal's device path (and, with --link, makes PATH a
symbolic link to it), then answers each GeoCOM request ("%R1Q,<procedure>,
<transaction id>:<parameters>") as a robot does, echoing the request's
transaction id: the connection's checks and settings are taken, the angle
read (2107) gives where the telescope points, the measurement (2108) gives
those angles with a slope distance, the tilt read (2003) a level
instrument, the lock state (6021) no lock, and a turn to an angle (9027)
moves the telescope there once it has turned for --turn-seconds. With
--hold-turn a turn is taken and never answered (the robot is stuck, or the
line dropped its answer); with --hold-distance a measurement is never
answered (no distance comes back from the target). A request held keeps
the robot busy: what comes after it is still answered, as GeoCOM's
transaction ids let the program tell the answers apart.

With --log every request and answer is written to FILE, one a line, so a
drive can see what the program asked and when.

Used with drive-robot-under-xvfb.sh, which points the program's instrument
port at the device ([PORTS] COMn=<device> in its settings file).
"""

import argparse
import fcntl
import math
import os
import pty
import re
import select
import sys
import time
import tty

REQUEST = re.compile(rb"%R1Q,(\d+),(\d+):([^\r\n]*)")


class Robot:
    def __init__(self, args):
        self.args = args
        self.horizontal = math.radians(12.3456)
        self.zenith = math.radians(90.5)
        # (when, transaction id, horizontal, zenith) of a turn under way.
        self.turning = None

    def answer(self, rpc, transaction, parameters):
        """The answer's text after "id:", or None to hold the request."""
        if rpc == 9027:
            if self.args.hold_turn:
                return None
            values = parameters.split(b",")
            try:
                target = (float(values[0]), float(values[1]))
            except (IndexError, ValueError):
                return b"2"  # GRC_IVPARAM
            self.turning = (time.monotonic() + self.args.turn_seconds, transaction, target)
            return None
        if rpc == 2108:
            if self.args.hold_distance:
                return None
            return b"0,%.12f,%.12f,%.4f" % (self.horizontal, self.zenith, self.args.distance)
        if rpc == 2107:
            return b"0,%.12f,%.12f" % (self.horizontal, self.zenith)
        if rpc == 2003:
            # Angles, their accuracy and time, then a level instrument's
            # cross and length inclination, their accuracy and time, face.
            return b"0,%.12f,%.12f,0.00001,0,0.0,0.0,0.00001,0,0" % (self.horizontal, self.zenith)
        if rpc == 6021:
            return b"0,0"
        if rpc == 5035:
            return b"0,0,4095"
        if rpc == 5004:
            return b'0,"TPS Robot on a pty"'
        if rpc == 5003:
            return b"0,123456"
        if rpc in (110, 5034):
            return b"0,1,20,0"
        if rpc == 5039:
            return b"0,80,0,0"
        return b"0"

    def turn_done(self):
        """The answer of a turn that has finished turning, or None."""
        if self.turning is None or time.monotonic() < self.turning[0]:
            return None
        _, transaction, target = self.turning
        self.turning = None
        self.horizontal, self.zenith = target
        return 9027, transaction


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--turn-seconds", type=float, default=2.0)
    parser.add_argument("--hold-turn", action="store_true", help="never answer a turn")
    parser.add_argument("--hold-distance", action="store_true", help="never answer a measurement")
    parser.add_argument("--distance", type=float, default=25.0, help="the slope distance in metres")
    parser.add_argument("--link", help="a symbolic link made to the device")
    parser.add_argument("--log", help="a file that gets every request and answer")
    args = parser.parse_args()

    master, slave = pty.openpty()
    # A serial line: no echo, no line editing. The slave stays open here,
    # so the line lives while the program closes and opens it again.
    tty.setraw(slave)
    fcntl.fcntl(master, fcntl.F_SETFL, fcntl.fcntl(master, fcntl.F_GETFL) | os.O_NONBLOCK)
    device = os.ttyname(slave)
    if args.link:
        if os.path.lexists(args.link):
            os.unlink(args.link)
        os.symlink(device, args.link)
    print(device, flush=True)
    log = open(args.log, "ab", buffering=0) if args.log else None
    start = time.monotonic()

    def note(direction, text):
        if log is not None:
            log.write(b"%8.3f %s %s\n" % (time.monotonic() - start, direction, text.strip()))

    def send(rpc, transaction, text):
        reply = b"%%R1P,0,%d:%s\r\n" % (transaction, text)
        note(b"<-", reply)
        try:
            os.write(master, reply)
        except OSError:
            pass

    robot = Robot(args)
    pending = b""
    while True:
        readable, _, _ = select.select([master], [], [], 0.05)
        if readable:
            try:
                pending += os.read(master, 4096)
            except OSError:
                pending = b""
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            found = REQUEST.search(line)
            if found is None:
                note(b"->", line)
                continue
            note(b"->", found.group(0))
            rpc, transaction = int(found.group(1)), int(found.group(2))
            text = robot.answer(rpc, transaction, found.group(3))
            if text is None:
                note(b"..", b"held")
            else:
                send(rpc, transaction, text)
        done = robot.turn_done()
        if done is not None:
            send(done[0], done[1], b"0")


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
