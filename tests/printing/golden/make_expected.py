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
