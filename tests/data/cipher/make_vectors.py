#!/usr/bin/env python3
"""Writes blowfish_vectors.txt from tools that share no code with the program:
Blowfish from OpenSSL (through the Python "cryptography" package) and Keccak
from the botan command. Run from this folder: python3 make_vectors.py

Every line is "<kind> <fields...>", all fields hexadecimal:
  ecb    key plain cipher       published Blowfish table (Eric Young), each row re-checked here
  cbc    key iv plain cipher    published CBC vector, re-checked here
  check  dataSize checkValue    Keccak-256 of the 256-byte check block for algorithm 804
  key    passPhrase key         first 56 bytes of Keccak-512 of the pass phrase
  stream passPhrase plain randomBytes stream   ("-" for an empty field)
                                the whole encrypted stream: header, data, zero padding
"""
import struct
import subprocess
import warnings

warnings.simplefilter("ignore")
from cryptography.hazmat.decrepit.ciphers.algorithms import Blowfish  # noqa: E402
from cryptography.hazmat.primitives.ciphers import Cipher, modes  # noqa: E402

MARKER = b"BrevinorCV1"
ALGORITHM_ID = 804

ECB_TABLE = """
0000000000000000 0000000000000000 4EF997456198DD78
FFFFFFFFFFFFFFFF FFFFFFFFFFFFFFFF 51866FD5B85ECB8A
3000000000000000 1000000000000001 7D856F9A613063F2
1111111111111111 1111111111111111 2466DD878B963C9D
0123456789ABCDEF 1111111111111111 61F9C3802281B096
1111111111111111 0123456789ABCDEF 7D0CC630AFDA1EC7
FEDCBA9876543210 0123456789ABCDEF 0ACEAB0FC6A0A28D
7CA110454A1A6E57 01A1D6D039776742 59C68245EB05282B
0131D9619DC1376E 5CD54CA83DEF57DA B1B8CC0B250F09A0
07A1133E4A0B2686 0248D43806F67172 1730E5778BEA1DA4
3849674C2602319E 51454B582DDF440A A25E7856CF2651EB
04B915BA43FEB5B6 42FD443059577FA2 353882B109CE8F1A
0113B970FD34F2CE 059B5E0851CF143A 48F4D0884C379918
0170F175468FB5E6 0756D8E0774761D2 432193B78951FC98
43297FAD38E373FE 762514B829BF486A 13F04154D69D1AE5
07A7137045DA2A16 3BDD119049372802 2EEDDA93FFD39C79
04689104C2FD3B2F 26955F6835AF609A D887E0393C2DA6E3
37D06BB516CB7546 164D5E404F275232 5F99D04F5B163969
1F08260D1AC2465E 6B056E18759F5CCA 4A057A3B24D3977B
584023641ABA6176 004BD6EF09176062 452031C1E4FADA8E
025816164629B007 480D39006EE762F2 7555AE39F59B87BD
49793EBC79B3258F 437540C8698F3CFA 53C55F9CB49FC019
4FB05E1515AB73A7 072D43A077075292 7A8E7BFA937E89A3
49E95D6D4CA229BF 02FE55778117F12A CF9C5D7A4986ADB5
018310DC409B26D6 1D9D5C5018F728C2 D1ABB290658BC778
1C587F1C13924FEF 305532286D6F295A 55CB3774D13EF201
0101010101010101 0123456789ABCDEF FA34EC4847B268B2
1F1F1F1F0E0E0E0E 0123456789ABCDEF A790795108EA3CAE
E0FEE0FEF1FEF1FE 0123456789ABCDEF C39E072D9FAC631D
0000000000000000 FFFFFFFFFFFFFFFF 014933E0CDAFF6E4
FFFFFFFFFFFFFFFF 0000000000000000 F21E9A77B71C49BC
0123456789ABCDEF 0000000000000000 245946885754369A
FEDCBA9876543210 FFFFFFFFFFFFFFFF 6B5C5A9C5D9E0A5A
"""

CBC_KEY = "0123456789ABCDEFF0E1D2C3B4A59687"
CBC_IV = "FEDCBA9876543210"
CBC_PLAIN = b"7654321 Now is the time for ".hex() + "00000000"
CBC_CIPHER = "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC"


def keccak(bits, data):
    out = subprocess.run(["botan", "hash", "--algo=Keccak-1600(%d)" % bits, "-"], input=data,
                         capture_output=True, check=True).stdout.decode()
    return bytes.fromhex(out.split()[0])


def blowfish(mode, key, data):
    encryptor = Cipher(Blowfish(key), mode).encryptor()
    return encryptor.update(data) + encryptor.finalize()


def check_value(data_size):
    block = struct.pack("<IQ", ALGORITHM_ID, data_size) + MARKER
    return keccak(256, block + bytes(256 - len(block)))


def stream(pass_phrase, plain, random_bytes):
    key = keccak(512, pass_phrase)[:56] if pass_phrase else bytes(56)
    header = (struct.pack("<H", 2) + check_value(len(plain)) + bytes(6) + struct.pack("<Q", len(plain))
              + random_bytes + bytes(2))
    assert len(header) == 56
    data = header + plain
    data += bytes(-len(data) % 8)
    return blowfish(modes.CBC(bytes(8)), key, data)


def main():
    assert keccak(256, b"").hex() == "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470"
    lines = []
    for row in ECB_TABLE.split("\n"):
        if not row.strip():
            continue
        key, plain, cipher = row.split()
        assert blowfish(modes.ECB(), bytes.fromhex(key), bytes.fromhex(plain)).hex().upper() == cipher, row
        lines.append("ecb %s %s %s" % (key, plain, cipher))
    got = blowfish(modes.CBC(bytes.fromhex(CBC_IV)), bytes.fromhex(CBC_KEY), bytes.fromhex(CBC_PLAIN))
    assert got.hex().upper() == CBC_CIPHER
    lines.append("cbc %s %s %s %s" % (CBC_KEY, CBC_IV, CBC_PLAIN.upper(), CBC_CIPHER))
    for size in (0, 10, 0x123456789A):
        lines.append("check %X %s" % (size, check_value(size).hex().upper()))
    for phrase in (b"k3Y", b"correct horse battery staple"):
        lines.append("key %s %s" % (phrase.hex().upper(), keccak(512, phrase)[:56].hex().upper()))
    cases = [
        (b"k3Y", b"Hello, wo!", bytes(6)),
        (b"k3Y", b"Hello, wo!", bytes.fromhex("A1B2C3D4E5F6")),
        (b"k3Y", "Grüße, 𝄞 and 😀 too".encode(), bytes(6)),
        (b"correct horse battery staple", bytes(range(57)), bytes(6)),
        (b"", b"x", bytes(6)),
        (b"k3Y", b"", bytes(6)),
    ]
    for phrase, plain, random_bytes in cases:
        lines.append("stream %s %s %s %s" % (phrase.hex().upper() or "-", plain.hex().upper() or "-",
                                             random_bytes.hex().upper(),
                                             stream(phrase, plain, random_bytes).hex().upper()))
    with open("blowfish_vectors.txt", "w") as out:
        out.write("\n".join(lines) + "\n")


main()
