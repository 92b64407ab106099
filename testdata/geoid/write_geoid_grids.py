#!/usr/bin/python3
"""Writes the nodes of a region of a GTX geoid grid into the NRCan BYN and
the NGS BIN layouts, as independent writers of those public formats.

    write_geoid_grids.py <grid.gtx> <output folder> <south> <north> <west> <east>

Bounds are whole multiples of the grid step, in degrees. Writes region.byn
(little-endian, 4-byte values, factor 10000), region_be.byn (big-endian,
2-byte values, factor 600), region.bin (little-endian) and region_be.bin
(big-endian).
"""
import os
import struct
import sys


def read_gtx(path):
    with open(path, "rb") as f:
        data = f.read()
    lat0, lon0, dlat, dlon, rows, cols = struct.unpack(">ddddii", data[:40])
    values = struct.unpack(">%df" % (rows * cols), data[40:40 + 4 * rows * cols])
    return lat0, lon0, dlat, dlon, rows, cols, values


def main():
    gtx, out = sys.argv[1], sys.argv[2]
    south, north, west, east = (float(v) for v in sys.argv[3:7])
    lat0, lon0, dlat, dlon, rows, cols, values = read_gtx(gtx)

    def node(lat, lon):
        r = round((lat - lat0) / dlat)
        c = round(((lon - lon0) % 360.0) / dlon)
        return values[r * cols + c]

    nrows = round((north - south) / dlat) + 1
    ncols = round((east - west) / dlon) + 1
    # rows south to north
    grid = [[node(south + i * dlat, west + j * dlon) for j in range(ncols)] for i in range(nrows)]

    def byn(name, endian, size, factor):
        header = struct.pack(endian + "iiiihhhhdhhhhhhhhhhddhhfh",
                             round(south * 3600), round(north * 3600), round(west * 3600), round(east * 3600),
                             round(dlat * 3600), round(dlon * 3600), 0, 1, factor, size,
                             0, 0, 0, 0, 0, 0, 0, 1 if endian == "<" else 0, 0,
                             0.0, 0.0, 0, 0, 0.0, 0)
        header = header.ljust(80, b"\0")
        fmt = endian + ("h" if size == 2 else "i")
        body = b"".join(struct.pack(fmt, round(v * factor)) for row in reversed(grid) for v in row)
        with open(os.path.join(out, name), "wb") as f:
            f.write(header + body)

    def ngs(name, endian):
        header = struct.pack(endian + "ddddiii", south, west % 360.0, dlat, dlon, nrows, ncols, 1)
        body = b"".join(struct.pack(endian + "f", v) for row in grid for v in row)
        with open(os.path.join(out, name), "wb") as f:
            f.write(header + body)

    byn("region.byn", "<", 4, 10000.0)
    byn("region_be.byn", ">", 2, 600.0)
    ngs("region.bin", "<")
    ngs("region_be.bin", ">")


if __name__ == "__main__":
    main()
