#!/usr/bin/python3
"""Writes DemoNMEA.txt, the recording the GPS demo replays.

Ten minutes of a rover at one epoch a second: each epoch is headed by a
ZDA sentence (the replay releases an epoch at its ZDA's time) and carries
GGA, GSA, three GSV, RMC and VTG sentences. The rover walks slowly round a
circle of 25 m radius in Greenwich Park, London, with an RTK fixed solution
that drops to float for a while and comes back.

Usage: make_demo_nmea.py OUTPUT
"""
import math
import sys
from functools import reduce

CENTRE_LAT = 51.4769
CENTRE_LON = -0.0005
RADIUS_M = 25.0
SECONDS = 600
ALTITUDE = 46.0
SEPARATION = 45.7
START = (2024, 5, 14, 10, 0, 0)
SATELLITES = [(2, 62, 104, 47), (5, 23, 45, 40), (12, 41, 292, 44), (13, 15, 208, 36),
              (15, 54, 178, 46), (18, 9, 322, 31), (20, 30, 65, 42), (24, 72, 250, 48),
              (25, 12, 144, 34), (29, 36, 310, 43), (31, 19, 5, 38), (32, 6, 120, 29)]


def sentence(body):
    checksum = reduce(lambda a, c: a ^ ord(c), body[1:], 0)
    return "%s*%02X\r\n" % (body, checksum)


def degrees_minutes(value, positive, negative, width):
    hemisphere = positive if value >= 0 else negative
    value = abs(value)
    whole = int(value)
    minutes = (value - whole) * 60.0
    return "%0*d%010.7f" % (width, whole, minutes), hemisphere


def main(path):
    metres_per_degree_lat = 111132.954 - 559.822 * math.cos(2 * math.radians(CENTRE_LAT))
    metres_per_degree_lon = 111412.84 * math.cos(math.radians(CENTRE_LAT))
    year, month, day, hour, minute, second = START
    lines = []
    for t in range(SECONDS):
        clock = hour * 3600 + minute * 60 + second + t
        hh, mm, ss = clock // 3600 % 24, clock // 60 % 60, clock % 60
        utc = "%02d%02d%02d.00" % (hh, mm, ss)
        angle = 2 * math.pi * t / 240.0
        north = RADIUS_M * math.cos(angle)
        east = RADIUS_M * math.sin(angle)
        lat = CENTRE_LAT + north / metres_per_degree_lat
        lon = CENTRE_LON + east / metres_per_degree_lon
        speed = 2 * math.pi * RADIUS_M / 240.0  # m/s
        course = (math.degrees(angle) + 90.0) % 360.0
        fixed = not (200 <= t < 230)
        quality = 4 if fixed else 5
        hdop, pdop, vdop = 0.8, 1.5, 1.3
        lat_text, ns = degrees_minutes(lat, "N", "S", 2)
        lon_text, ew = degrees_minutes(lon, "E", "W", 3)
        used = [s[0] for s in SATELLITES[:10]]

        lines.append(sentence("$GPZDA,%s,%02d,%02d,%04d,00,00" % (utc, day, month, year)))
        lines.append(sentence("$GPGGA,%s,%s,%s,%s,%s,%d,%02d,%.1f,%.3f,M,%.1f,M,%.1f,0001" % (
            utc, lat_text, ns, lon_text, ew, quality, len(used), hdop, ALTITUDE + 0.02 * math.sin(angle),
            SEPARATION, 1.0 + t % 2)))
        fields = ["%02d" % p for p in used] + [""] * (12 - len(used))
        lines.append(sentence("$GPGSA,A,3,%s,%.1f,%.1f,%.1f" % (",".join(fields), pdop, hdop, vdop)))
        for message in range(3):
            group = SATELLITES[message * 4:message * 4 + 4]
            parts = ",".join("%02d,%02d,%03d,%02d" % s for s in group)
            lines.append(sentence("$GPGSV,3,%d,%02d,%s" % (message + 1, len(SATELLITES), parts)))
        lines.append(sentence("$GPRMC,%s,A,%s,%s,%s,%s,%.2f,%.2f,%02d%02d%02d,,,D" % (
            utc, lat_text, ns, lon_text, ew, speed / 0.5144444444444445, course, day, month, year % 100)))
        lines.append(sentence("$GPVTG,%.2f,T,,M,%.2f,N,%.2f,K,D" % (
            course, speed / 0.5144444444444445, speed / 0.2777777777777778)))
    with open(path, "w", newline="") as out:
        out.write("".join(lines))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_demo_nmea.py OUTPUT")
    main(sys.argv[1])
