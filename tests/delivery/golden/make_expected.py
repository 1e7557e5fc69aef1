#!/usr/bin/env python3
"""Writes the expected bytes of the delivery printouts from the sample order
of test_delivery_printouts.cpp, laid out here by hand (Python's own code
page, the printer command bytes written out): an oracle independent of the
program under test. Run it after changing the sample; review the difference
before committing."""
import os

CRLF = b"\r\n"
ENDINGS = {
    "D": CRLF * 5 + b"\x1b\x6d",  # ESC m
    "B": CRLF * 5 + b"\x1b\x6d",
    "E": CRLF * 5 + b"\x1d\x56\x42\x00",  # GS V 66 0: feed to the cutter, cut
    "N": CRLF * 8,
}


def prices(unit, total):
    return " " * 20 + "R$ " + unit + "  R$ " + total


RECEIPT = [
    "=" * 40,
    "PIZZARIA BELLA NAPOLI",
    "=" * 40,
    "PEDIDO....: 8 | 17/12/2026 | 21:05:09",
    "Nome......: JOSÉ DA SILVA",
    "Endereco..: RUA DAS FLORES, 120",
    "Referencia: PERTO DA PADARIA",
    "Bairro....: CENTRO Fone: (85) 99876-5432",
    "-" * 40,
    "QTDE.   PRODUTO    VALOR UN  VALOR TOTAL",
    "-" * 40,
    " 2  X  CALABRESA",
    prices("30", "60"),
    "1/2   " + prices("34", "34"),
    "1/2   " + prices("34", "0"),
    "1/3   " + prices("42,5", "42,5"),
    " 2  X  REFRIGERANTE LATA",
    prices("6", "12"),
    " 1  X  CHURRASCO PARA VINTE PESSOAS COM ACOMPANHAMENTOS",
    prices("2192", "2192"),
    "-" * 40,
    "Obs: SEM CEBOLA",
    "     TROCO PARA 2.400",
    "-" * 40,
    "TAXA DE ENTREGA..:         R$ 5,00",
    "TOTAL DO PEDIDO..:         R$ 2.345,50",
    "VALOR A SER PAGO.:         R$ 2.400,00",
    "TROCO............:         R$ 54,50",
    "-" * 40,
    "Entregador: ZÉ MOTOBOY",
    "-" * 40,
    "    Agradecemos pela preferencia.",
    "         Volte Sempre!",
]

KITCHEN = [
    "PIZZARIA BELLA NAPOLI".ljust(50),
    "-" * 54,
    "Comanda No.: 8".ljust(50),
    "Data.......: 17/12/2026 Hora: 21:05:09",
    "",
    "QTDE. PRODUTO" + " " * 41,
    "-" * 54,
    "2     " + "CALABRESA".ljust(28),
    "1/2   " + "PIZZA CALABRESA".ljust(28),
    "1/2   " + "PIZZA MUSSARELA".ljust(28),
    "1/3   " + "PIZZA PORTUGUESA".ljust(28),
    # REFRIGERANTE LATA is marked "NAO" for the kitchen: left off
    "1     " + "CHURRASCO PARA VINTE PESSOAS",  # cut to 28
    "",
    "Obs.: SEM CEBOLA".ljust(50),
    "      TROCO PARA 2.400".ljust(50),
    "-" * 54,
]


def lines(text):
    return b"".join(t.encode("cp1252") + CRLF for t in text)


here = os.path.dirname(os.path.abspath(__file__))
for model, ending in ENDINGS.items():
    with open(os.path.join(here, "receipt-%s.bin" % model), "wb") as f:
        f.write(lines(RECEIPT) + ending)
# ESPACAMENTO 0: one empty line after the last rule.
with open(os.path.join(here, "kitchen-copy.bin"), "wb") as f:
    f.write(b"\x0f" + CRLF + CRLF + lines(KITCHEN) + CRLF)
