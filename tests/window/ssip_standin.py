#!/usr/bin/env python3
"""A stand-in speech-dispatcher for the tests: listens on the unix socket given, answers the
SSIP commands a client sends, and prints what it was asked to do, one JSON line each
(["ready"], ["say", text], ["cancel"], ["set", what, value]). Gives up after 30 s."""
import json
import os
import socket
import sys


def emit(*what):
    print(json.dumps(list(what), ensure_ascii=False), flush=True)


def main(path):
    if os.path.exists(path):
        os.unlink(path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(1)
    server.settimeout(30)
    emit("ready")
    conn, _ = server.accept()
    conn.settimeout(30)
    pending = b""
    data = None  # the lines of a message being received
    message = 0
    while True:
        chunk = conn.recv(4096)
        if not chunk:
            return
        pending += chunk
        while b"\r\n" in pending:
            raw, pending = pending.split(b"\r\n", 1)
            line = raw.decode("utf-8", "replace")
            if data is not None:
                if line == ".":
                    message += 1
                    emit("say", "\n".join(data))
                    data = None
                    conn.sendall(b"225-%d\r\n225 OK MESSAGE QUEUED\r\n" % message)
                else:
                    data.append(line[1:] if line.startswith("..") else line)
                continue
            words = line.split(" ")
            command = words[0].upper()
            if command == "SPEAK":
                data = []
                conn.sendall(b"230 OK RECEIVING DATA\r\n")
            elif command == "CANCEL":
                emit("cancel")
                conn.sendall(b"210 OK CANCELED\r\n")
            elif command == "QUIT":
                conn.sendall(b"231 HAPPY HACKING\r\n")
                return
            else:
                if command == "SET" and len(words) >= 4 and words[2].upper() not in ("CLIENT_NAME", "PRIORITY"):
                    emit("set", words[2].lower(), " ".join(words[3:]))
                conn.sendall(b"200 OK\r\n")


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except (socket.timeout, OSError) as e:
        emit("error", type(e).__name__)
