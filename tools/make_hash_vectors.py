#!/usr/bin/env python3
"""Writes tests/data/hash/cryptopp_vectors.txt: known answers for the 21
Crypto++-backed algorithms, every one from a source outside this program.

Sources, named in the last column of each line:
  fips180, keccak, tiger, whirlpool, ripemd, rfc1319, rfc1320, rfc1321,
  panama, rfc1950, crc32check
             published known answers, copied from tests/data/hash/published_vectors.txt,
             whose header names each publication
  ripemd     also: the RIPEMD reference page's test vectors for the longer
             messages (RIPEMD-128/256/320), typed in by hand below; no tool on
             the build machine computes these
  hashlib    Python's hashlib (SHA-1, SHA-2, MD5)
  zlib       Python's zlib (adler32, crc32)
  botan      `botan hash --algo=...` (Keccak-1600(n) is the submission, Tiger)
  rhash      `rhash --whirlpool`
  openssl    `openssl dgst` with the legacy provider (MD4, RIPEMD-160)
  nettle     libnettle's md2_* functions through ctypes

Run from anywhere: python3 tools/make_hash_vectors.py
"""
import ctypes
import hashlib
import os
import subprocess
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PUBLISHED = os.path.join(ROOT, "tests", "data", "hash", "published_vectors.txt")
OUT = os.path.join(ROOT, "tests", "data", "hash", "cryptopp_vectors.txt")

# Longer messages that cross several blocks of every algorithm.
MESSAGES = ["text:message_digest", "count:1000", "repeat:1000000:61"]

RIPEMD_PAGE = [
    ("RIPEMD-128", "text:message_digest", "9E327B3D6E523062AFC1132D7DF9D1B8"),
    ("RIPEMD-128", "repeat:1000000:61", "4A7F5723F954EBA1216C9D8F6320431F"),
    ("RIPEMD-256", "text:message_digest", "87E971759A1CE47A514D5C914C392C9018C7C46BC14465554AFCDF54A5070C0E"),
    ("RIPEMD-256", "repeat:1000000:61", "AC953744E10E31514C150D4D8D7B677342E33399788296E43AE4850CE4F97978"),
    ("RIPEMD-320", "text:message_digest",
     "3A8E28502ED45D422F68844F9DD316E7B98533FA3F2A91D29F84D425C88D6B4EFF727DF66A7C0197"),
    ("RIPEMD-320", "repeat:1000000:61",
     "BDEE37F4371E20646B8B0D862DDA16292AE36F40965E8C8509E63D1DBDDECC503E2B63EB9245BB66"),
]


def message_bytes(form):
    kind, _, rest = form.partition(":")
    if kind == "hex":
        return bytes.fromhex(rest)
    if kind == "text":
        return rest.replace("_", " ").encode("ascii")
    if kind == "count":
        return bytes(i % 256 for i in range(int(rest)))
    if kind == "repeat":
        count, byte = rest.split(":")
        return bytes([int(byte, 16)]) * int(count)
    raise ValueError(form)


def run(cmd, data):
    out = subprocess.run(cmd, input=data, capture_output=True, check=True).stdout.decode()
    return out.split("=")[-1].split()[0] if "=" in out else out.split()[0]


def botan(algo):
    return lambda data: run(["botan", "hash", "--algo=" + algo, "-"], data)


def openssl(algo):
    return lambda data: run(["openssl", "dgst", "-" + algo, "-provider", "legacy", "-provider", "default"], data)


def nettle_md2(data):
    lib = ctypes.CDLL("libnettle.so.8")
    ctx = ctypes.create_string_buffer(512)
    out = ctypes.create_string_buffer(16)
    lib.nettle_md2_init(ctx)
    lib.nettle_md2_update(ctx, ctypes.c_size_t(len(data)), data)
    lib.nettle_md2_digest(ctx, ctypes.c_size_t(16), out)
    return out.raw.hex()


TOOLS = [
    ("SHA1", "hashlib", lambda d: hashlib.sha1(d).hexdigest()),
    ("SHA-224", "hashlib", lambda d: hashlib.sha224(d).hexdigest()),
    ("SHA-256", "hashlib", lambda d: hashlib.sha256(d).hexdigest()),
    ("SHA-384", "hashlib", lambda d: hashlib.sha384(d).hexdigest()),
    ("SHA-512", "hashlib", lambda d: hashlib.sha512(d).hexdigest()),
    ("SHA3-224", "botan", botan("Keccak-1600(224)")),
    ("SHA3-256", "botan", botan("Keccak-1600(256)")),
    ("SHA3-384", "botan", botan("Keccak-1600(384)")),
    ("SHA3-512", "botan", botan("Keccak-1600(512)")),
    ("Tiger-192", "botan", botan("Tiger")),
    ("Whirlpool", "rhash", lambda d: run(["rhash", "--whirlpool", "-"], d)),
    ("RIPEMD-160", "openssl", openssl("ripemd160")),
    ("MD2", "nettle", nettle_md2),
    ("MD4", "openssl", openssl("md4")),
    ("MD5", "hashlib", lambda d: hashlib.md5(d).hexdigest()),
    ("Adler32", "zlib", lambda d: "%08x" % zlib.adler32(d)),
    ("CRC32", "zlib", lambda d: "%08x" % zlib.crc32(d)),
]


def main():
    lines = [
        "# Known answers for the Crypto++-backed algorithms, made by tools/make_hash_vectors.py.",
        "# Format: <algorithm name in one word, as -alg takes it> <message> <UPPER-CASE HEX> <source>",
        "# message: hex:<bytes> (hex: alone is the empty message) | text:<ASCII, _ stands for a blank>",
        "#          | count:N (bytes 00 01 .. N-1 mod 256) | repeat:N:<hex byte> (N times that byte)",
        "# CRC32 and Adler32 are the value most significant byte first.",
        "# Sources: see the generator's docstring.",
    ]
    with open(PUBLISHED) as published:
        for line in published:
            if line.strip() and not line.startswith("#"):
                lines.append(line.strip())
    lines += ["%s %s %s ripemd" % row for row in RIPEMD_PAGE]
    for name, source, tool in TOOLS:
        for form in MESSAGES:
            lines.append("%s %s %s %s" % (name, form, tool(message_bytes(form)).upper(), source))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
