#!/usr/bin/env python3
"""Writes a 24-bit BMP (as the Windows window check saves its screenshots) as a PNG, with
nothing but the standard library: the machines running the check need no image tools."""
import struct
import sys
import zlib


def main(source, target):
    data = open(source, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    if bits != 24:
        sys.exit(f"{source}: {bits}-bit BMP, only 24-bit is read")
    stride = (width * 3 + 3) & ~3
    rows = []
    # BMP rows run bottom up, pixels as blue, green, red.
    for y in range(abs(height)):
        row_index = abs(height) - 1 - y if height > 0 else y
        row = data[offset + row_index * stride: offset + row_index * stride + width * 3]
        pixels = bytearray(row)
        pixels[0::3], pixels[2::3] = row[2::3], row[0::3]
        rows.append(b"\x00" + bytes(pixels))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, abs(height), 8, 2, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
           chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    open(target, "wb").write(png)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
