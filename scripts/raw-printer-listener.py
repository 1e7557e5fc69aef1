#!/usr/bin/env python3
"""A network receipt printer for the tests: listens on 127.0.0.1:PORT and
writes the bytes of every connection, as received, to FOLDER/job-NNNN.bin.
The file appears (by rename) before the connection is closed, so once the
spooler reports a job completed its file is complete."""
import os
import socket
import sys

port, folder = int(sys.argv[1]), sys.argv[2]
os.makedirs(folder, exist_ok=True)
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", port))
server.listen(8)
# Tells whoever started it that the port is taken and jobs can come.
open(os.path.join(folder, ".listening"), "w").close()
count = 0
while True:
    conn, _ = server.accept()
    chunks = []
    while True:
        chunk = conn.recv(65536)
        if not chunk:
            break
        chunks.append(chunk)
    count += 1
    temp = os.path.join(folder, ".job-%04d.tmp" % count)
    with open(temp, "wb") as out:
        out.write(b"".join(chunks))
    os.rename(temp, os.path.join(folder, "job-%04d.bin" % count))
    conn.close()
