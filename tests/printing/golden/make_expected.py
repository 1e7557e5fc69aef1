#!/usr/bin/env python3
"""Writes expected.bin of every golden case from its case.ini and lines.txt,
with Python's own code page tables and the printer command bytes written out
by hand: an oracle independent of the program under test. Run it after
changing a case; review the difference in expected.bin before committing."""
import configparser
import os

CRLF = b"\r\n"
ENDINGS = {
    "D": CRLF * 5 + b"\x1b\x6d",  # ESC m
    "B": CRLF * 5 + b"\x1b\x6d",
    "E": CRLF * 5 + b"\x1d\x56\x42\x00",  # GS V 66 0: feed to the cutter, cut
    "N": CRLF * 8,
}
CODECS = {"WINDOWS-1252": "cp1252", "PC850": "cp850", "PC860": "cp860"}

SUPPLIER = "-" * 10 + " WWW.VELKORA.COM.BR " + "-" * 10
TEST_PAGE = [
    "=" * 40,
    "QTDE. PRODUTO      VALOR UN  VALOR TOTAL",
    "-" * 40,
    "-----------TESTE BEM SUCEDIDO ----------",
    SUPPLIER,
    "-" * 40,
    "    PARABENS IMPRESSORA CONFIGURADA!    ",
    "    PARABENS IMPRESSORA CONFIGURADA!    ",
    SUPPLIER,
    "-" * 40,
]
NO_CUT_NOTICE = [
    "  SUA IMPRESSORA NAO CORTOU PAPEL",
    "  Se ela tem guilhotina, escolha o",
    "  modelo dela em Configuracoes,",
    "  pagina Impressora, e salve. Sem",
    "  guilhotina, corte o papel a mao.",
]


def qr_matrix(payload):
    """The modules of the payload's QR code, rows of 0/1, from libqrencode
    itself (error correction M, 8-bit data, smallest version)."""
    import ctypes

    lib = ctypes.CDLL("libqrencode.so.4")

    class QRcode(ctypes.Structure):
        _fields_ = [("version", ctypes.c_int), ("width", ctypes.c_int),
                    ("data", ctypes.POINTER(ctypes.c_ubyte))]

    lib.QRcode_encodeData.restype = ctypes.POINTER(QRcode)
    lib.QRcode_encodeData.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_int]
    code = lib.QRcode_encodeData(len(payload), payload, 0, 1).contents  # 1: level M
    w = code.width
    return [[code.data[y * w + x] & 1 for x in range(w)] for y in range(w)]


def qr_bytes(model, payload, paper):
    """The code as the Epson prints it (GS ( k, from its manual) or, for any
    other model, as GS v 0 raster bands of at most 256 rows centred on the
    paper's line (384 dots at 58 mm, 576 at 80 mm), quiet zone of 4 modules."""
    matrix = qr_matrix(payload)
    size = len(matrix)
    line_dots = 384 if paper == 58 else 576
    dots = max(1, min(8, line_dots // (size + 8)))
    if model == "E":
        def fn(f, data):
            n = len(data) + 2
            return b"\x1d(k" + bytes([n % 256, n // 256, 49, f]) + data
        return (b"\x1ba\x01" + fn(65, b"\x32\x00") + fn(67, bytes([dots])) + fn(69, b"\x31")
                + fn(80, b"\x30" + payload) + fn(81, b"\x30") + b"\x1ba\x00" + CRLF)
    row_bytes = line_dots // 8
    left = (line_dots - size * dots) // 2
    rows = []
    blank = [0] * line_dots
    for _ in range(4 * dots):
        rows.append(blank)
    for y in range(size):
        line = [0] * left
        for x in range(size):
            line += [matrix[y][x]] * dots
        line += [0] * (line_dots - len(line))
        rows += [line] * dots
    for _ in range(4 * dots):
        rows.append(blank)
    packed = [bytes(int("".join(map(str, r[i:i + 8])), 2) for i in range(0, line_dots, 8))
              for r in rows]
    out = b""
    for top in range(0, len(packed), 256):
        band = packed[top:top + 256]
        out += b"\x1dv0\x00" + bytes([row_bytes % 256, row_bytes // 256,
                                        len(band) % 256, len(band) // 256]) + b"".join(band)
    return out


def lines_of(folder):
    path = os.path.join(folder, "lines.txt")
    with open(path, encoding="utf-8") as f:
        return f.read().split("\n")[:-1]


def build(folder):
    ini = configparser.ConfigParser()
    ini.read(os.path.join(folder, "case.ini"))
    case = ini["case"]
    codec = CODECS[case["codepage"]]
    line = lambda text: text.encode(codec) + CRLF
    if case["source"] == "device":
        out = b"\x0f" + CRLF + CRLF + b"".join(line(t) for t in lines_of(folder))
        # A spacing that is no whole number stops the printout before the
        # empty lines: what was written stays.
        if not case["spacing"].lstrip("-").isdigit():
            return out
        spacing = int(case["spacing"])
        return out + CRLF * (spacing + 1 if spacing >= 0 else 0)
    if case["source"] == "pix-receipt":
        payload = case["payload"].encode("ascii")
        code = qr_bytes(case["model"], payload, int(case["paper"]))
        return b"".join(code if t == "{QR}" else line(t)
                        for t in lines_of(folder)) + ENDINGS[case["model"]]
    if case["source"] == "test-page":
        text = TEST_PAGE + (NO_CUT_NOTICE if case["model"] not in "DEB" else [])
    else:
        text = lines_of(folder)
    return b"".join(line(t) for t in text) + ENDINGS[case["model"]]


here = os.path.dirname(os.path.abspath(__file__))
for name in sorted(os.listdir(here)):
    folder = os.path.join(here, name)
    if os.path.isfile(os.path.join(folder, "case.ini")):
        with open(os.path.join(folder, "expected.bin"), "wb") as f:
            f.write(build(folder))
        print(name)
