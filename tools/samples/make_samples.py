#!/usr/bin/env python3
"""Writes the project's own sample files into the folder given: a key set file and firmware images.

Every byte is generated here from a fixed seed, so the files are the same on every build. The firmware
images hold no firmware: right after "usec" they carry SAMPLE_MARKER, by which the program refuses to
flash them into a real microphone (only the simulator on the virtual bus takes them):
  keyset1.txt                      key set text the loader fetches first
  5081T.BIN.uld                    the base update file (no version in its name)
  5081_T_AB_<major>_<minor>.bin.uld firmware images of a few versions and sizes, up to 1 MiB
  invalid/5081_T_AB_9_9.bin.uld    a firmware name whose content does not start with "usec"
"""
import hashlib
import os
import sys

SIGNATURE = b"usec"
# Checked by the program (sampleFirmwareMarker in src/update/FirmwareFiles.h); keep the two the same.
SAMPLE_MARKER = b"PADMIST-SAMPLE-NOT-FIRMWARE"

IMAGES = [
    ("5081T.BIN.uld", 48 * 1024),
    ("5081_T_AB_1_23.bin.uld", 100 * 1024 + 17),
    ("5081_T_AB_1_30.bin.uld", 256 * 1024),
    ("5081_T_AB_2_0.bin.uld", 1024 * 1024),
]


def stream(seed, size):
    """Deterministic pseudo-random bytes: SHA-256 in counter mode."""
    out = bytearray()
    counter = 0
    while len(out) < size:
        out += hashlib.sha256(seed + counter.to_bytes(8, "big")).digest()
        counter += 1
    return bytes(out[:size])


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def image(name, size):
    header = SIGNATURE + SAMPLE_MARKER + b"\0" + name.encode("ascii").ljust(28, b"\0")
    return header + stream(name.encode("ascii"), size - len(header))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_samples.py <output folder>")
    out = sys.argv[1]
    keyset = "".join(
        "key%02d=%s\r\n" % (i, hashlib.sha256(b"padmist-sample-key-%d" % i).hexdigest()) for i in range(16)
    )
    write(os.path.join(out, "keyset1.txt"), keyset.encode("ascii"))
    for name, size in IMAGES:
        write(os.path.join(out, name), image(name, size))
    bad = b"MZ" + stream(b"invalid", 4094)
    write(os.path.join(out, "invalid", "5081_T_AB_9_9.bin.uld"), bad)


if __name__ == "__main__":
    main()
