#!/usr/bin/env python3
"""Writes the kernel rig's initramfs: busybox, the init script and the modules the rig needs (with the
modules they depend on, in load order), as a newc cpio archive compressed with gzip.

Usage: mkinitramfs.py <unpacked kernel package root> <kernel release> <busybox> <init script> <output>
"""
import gzip
import os
import sys

# What the guest needs before its root exists (virtio, 9p, overlay) and what it cannot load later:
# its root is the host's, whose module folder does not hold this kernel's modules.
WANTED = [
    "virtio_pci", "9pnet_virtio", "9p", "overlay", "configfs",
    "usbcore", "dummy_hcd", "libcomposite", "usb_f_acm", "cdc-acm",
]


def module_index(moddir):
    index = {}
    for root, _dirs, files in os.walk(moddir):
        for f in files:
            if f.endswith(".ko"):
                index[f[:-3].replace("-", "_")] = os.path.join(root, f)
    return index


def depends(path):
    with open(path, "rb") as f:
        data = f.read()
    at = data.find(b"\0depends=")
    if at < 0:
        return []
    end = data.index(b"\0", at + 1)
    value = data[at + len(b"\0depends="):end].decode()
    return [d.replace("-", "_") for d in value.split(",") if d]


def load_order(index, wanted):
    order, seen = [], set()

    def visit(name):
        if name in seen:
            return
        seen.add(name)
        if name not in index:
            raise SystemExit(f"module {name} is not in the kernel package")
        for dep in depends(index[name]):
            visit(dep)
        order.append(name)

    for w in wanted:
        visit(w.replace("-", "_"))
    return order


class Cpio:
    def __init__(self):
        self.out = bytearray()
        self.ino = 1

    def _entry(self, name, mode, data=b"", nlink=1):
        name_b = name.encode() + b"\0"
        header = "070701" + "".join(f"{v:08x}" for v in (
            self.ino, mode, 0, 0, nlink, 0, len(data), 0, 0, 0, 0, len(name_b), 0))
        self.ino += 1
        self.out += header.encode() + name_b
        self.out += b"\0" * (-len(self.out) % 4)
        self.out += data
        self.out += b"\0" * (-len(self.out) % 4)

    def directory(self, name):
        self._entry(name, 0o040755, nlink=2)

    def file(self, name, data, mode=0o644):
        self._entry(name, 0o100000 | mode, data)

    def symlink(self, name, target):
        self._entry(name, 0o120777, target.encode())

    def finish(self):
        self._entry("TRAILER!!!", 0)
        return bytes(self.out)


def main():
    pkgroot, release, busybox, init, output = sys.argv[1:6]
    index = module_index(os.path.join(pkgroot, "lib", "modules", release))
    order = load_order(index, WANTED)
    c = Cpio()
    for d in ("bin", "dev", "proc", "sys", "lower", "rw", "newroot", "modules"):
        c.directory(d)
    with open(busybox, "rb") as f:
        c.file("bin/busybox", f.read(), 0o755)
    c.symlink("bin/sh", "busybox")
    with open(init, "rb") as f:
        c.file("init", f.read(), 0o755)
    for name in order:
        with open(index[name], "rb") as f:
            c.file(f"modules/{name}.ko", f.read())
    c.file("modules/order", ("\n".join(order) + "\n").encode())
    with open(output + ".tmp", "wb") as f:
        f.write(gzip.compress(c.finish(), compresslevel=1))
    os.replace(output + ".tmp", output)
    print(" ".join(order))


if __name__ == "__main__":
    main()
