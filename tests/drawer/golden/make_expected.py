#!/usr/bin/env python3
"""Writes the expected bytes of the drawer's receipts from the sample close
and withdrawal of test_close_receipt.cpp, laid out here by hand (Python's
own code pages, the printer command bytes written out): an oracle
independent of the program under test. Run it after changing the sample;
review the difference before committing."""
import os

CRLF = b"\r\n"
ENDINGS = {
    "D": CRLF * 5 + b"\x1b\x6d",  # ESC m
    "E": CRLF * 5 + b"\x1d\x56\x42\x00",  # GS V 66 0: feed to the cutter, cut
    "N": CRLF * 8,
}


def figure(label, value):
    lead = (label + ".").ljust(26, ".")[:26] + ": "
    return lead + value.rjust(40 - len(lead))


def three(a, b, c):
    return "    " + a.rjust(12) + b.rjust(12) + c.rjust(12)


def name_amount(name, amount):
    room = 40 - len(amount) - 1
    return name[:room].ljust(room) + " " + amount


def close(copy):
    lines = ["=" * 40, "PIZZARIA BELLA NAPOLI", "=" * 40, "FECHAMENTO DE CAIXA Nº 7"]
    if copy:
        lines.append("*** 2ª VIA ***")
    lines += [
        "Terminal..: CAIXA1",
        "Operador..: MARIA",
        "Abertura..: 15/03/2024 18:00",
        "Fechamento: 15/03/2024 23:30",
        "-" * 40,
        three("ESPERADO", "CONTADO", "DIFERENÇA"),
        "DINHEIRO (2)",
        three("230,00", "228,00", "-2,00"),
        "CARTAO CREDITO (1)",
        three("80,00", "80,00", "0,00"),
        "PIX (1)",
        three("45,50", "45,50", "0,00"),
        "-" * 40,
        figure("Fundo de troco", "100,00"),
        figure("Recebido em dinheiro", "250,00"),
        figure("Troco dado", "20,00"),
        figure("Sangrias", "150,00"),
        figure("Suprimentos", "50,00"),
        figure("Pedidos", "4"),
        figure("Total vendido", "355,50"),
        figure("Ticket médio", "88,88"),
        figure("Descontos", "0,00"),
        figure("Acréscimos", "1.234,00"),
        "-" * 40,
        "COMISSÕES",
        name_amount("ENTREGADOR JOAO (2)", "7,20"),
        name_amount("GARÇOM ANA (1)", "3,30"),
        "-" * 40,
        "ACERTO DE ENTREGADORES",
        three("ESPERADO", "DEVOLVIDO", "DIFERENÇA"),
        "JOAO (2) troco 8,00 taxas 7,20",
        three("80,00", "78,00", "-2,00"),
        "-" * 40,
        "CANCELAMENTOS",
        name_amount("15/03 19:15 Ped. 4 MARIA", "6,50"),
        "  REFRIGERANTE - CLIENTE DESISTIU",
        "-" * 40,
        "Motivo: TROCO ERRADO",
        "Usuário: MARIA",
    ]
    return lines


def withdrawal():
    return [
        "=" * 40,
        "PIZZARIA BELLA NAPOLI",
        "=" * 40,
        "SANGRIA",
        "Terminal..: CAIXA1",
        "Data/Hora.: 15/03/2024 21:05",
        "Valor.....: R$ 150,00",
        "Motivo....: ENVELOPE DO COFRE",
        "Usuário...: MARIA",
        "",
        "",
        "_" * 40,
        "Assinatura",
    ]


def encoded(lines, codec, model):
    for line in lines:
        assert len(line) <= 40, line
    return b"".join(t.encode(codec) + CRLF for t in lines) + ENDINGS[model]


HERE = os.path.dirname(os.path.abspath(__file__))
FILES = {
    "close-E-1252.bin": encoded(close(False), "cp1252", "E"),
    "close-copy-N-850.bin": encoded(close(True), "cp850", "N"),
    "withdrawal-D-1252.bin": encoded(withdrawal(), "cp1252", "D"),
}
for name, data in FILES.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
