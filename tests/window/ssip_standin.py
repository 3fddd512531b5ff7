#!/usr/bin/env python3
"""A stand-in speech-dispatcher for the tests: listens on the unix socket given, answers the
SSIP commands its clients send, and prints what it was asked to do, one JSON line each:
["ready"], ["say", priority, text], ["cancel"], ["set", what, value], ["quit"], ["closed"].

  ssip_standin.py PATH [--silent] [--module NAME]

--silent accepts connections and never answers a word (a stuck server); it prints
["connected"] for each. --module names the
output module GET OUTPUT_MODULE gives (default "standin"). Messages are begun at once and
finished when a line "end" comes on standard input (the oldest unfinished one), with the
notifications a client switched on. Gives up after 30 s without a word from anyone."""
import json
import os
import selectors
import socket
import sys


def emit(*what):
    print(json.dumps(list(what), ensure_ascii=False), flush=True)


class Client:
    def __init__(self, conn, number):
        self.conn = conn
        self.number = number
        self.pending = b""
        self.data = None  # the lines of a message being received
        self.priority = "text"
        self.notify = False


def main(path, silent, module):
    if os.path.exists(path):
        os.unlink(path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(4)
    events = selectors.DefaultSelector()
    events.register(server, selectors.EVENT_READ, "server")
    try:
        events.register(sys.stdin, selectors.EVENT_READ, "stdin")
    except (PermissionError, ValueError):
        pass  # /dev/null: no one to say "end"
    emit("ready")
    clients = []
    message = 0
    unfinished = []  # (client, message id)

    def send(client, data):
        try:
            client.conn.sendall(data)
        except OSError:
            pass  # a client that said goodbye and went

    def notify(client, code, word, ident):
        if client.notify:
            send(client, b"%d-%d\r\n%d-%d\r\n%d %s\r\n" % (code, ident, code, client.number, code, word))

    def command(client, line):
        nonlocal message
        if client.data is not None:
            if line == ".":
                message += 1
                emit("say", client.priority, "\n".join(client.data))
                client.data = None
                send(client, b"225-%d\r\n225 OK MESSAGE QUEUED\r\n" % message)
                unfinished.append((client, message))
                notify(client, 701, b"BEGIN", message)
            else:
                client.data.append(line[1:] if line.startswith("..") else line)
            return True
        words = line.split(" ")
        name = words[0].upper()
        if name == "SPEAK":
            client.data = []
            send(client, b"230 OK RECEIVING DATA\r\n")
        elif name == "CANCEL":
            emit("cancel")
            for c, ident in [u for u in unfinished if u[0] is client]:
                unfinished.remove((c, ident))
                notify(client, 703, b"CANCELED", ident)
            send(client, b"210 OK CANCELED\r\n")
        elif name == "QUIT":
            emit("quit")
            send(client, b"231 HAPPY HACKING\r\n")
            return False
        elif name == "GET" and len(words) >= 2 and words[1].upper() == "OUTPUT_MODULE":
            send(client, b"251-%s\r\n251 OK GET RETURNED\r\n" % module.encode())
        elif name == "SET" and len(words) >= 4:
            what = words[2].upper()
            if what == "PRIORITY":
                client.priority = words[3].lower()
            elif what == "NOTIFICATION":
                client.notify = words[-1].lower() == "on"
            elif what != "CLIENT_NAME":
                emit("set", what.lower(), " ".join(words[3:]))
            send(client, b"200 OK\r\n")
        else:
            send(client, b"200 OK\r\n")
        return True

    while True:
        ready = events.select(timeout=30)
        if not ready:
            emit("error", "timeout")
            return
        for key, _ in ready:
            if key.data == "server":
                conn, _ = server.accept()
                client = Client(conn, len(clients) + 1)
                clients.append(client)
                events.register(conn, selectors.EVENT_READ, client)
                if silent:
                    emit("connected")
            elif key.data == "stdin":
                word = sys.stdin.readline()
                if not word:
                    events.unregister(sys.stdin)
                elif word.strip() == "end" and unfinished:
                    client, ident = unfinished.pop(0)
                    notify(client, 702, b"END", ident)
            else:
                client = key.data
                try:
                    chunk = client.conn.recv(4096)
                except OSError:
                    chunk = b""
                if not chunk:
                    events.unregister(client.conn)
                    client.conn.close()
                    emit("closed")
                    continue
                if silent:
                    continue
                client.pending += chunk
                while b"\r\n" in client.pending:
                    raw, client.pending = client.pending.split(b"\r\n", 1)
                    if not command(client, raw.decode("utf-8", "replace")):
                        break


if __name__ == "__main__":
    args = sys.argv[1:]
    module = "standin"
    if "--module" in args:
        module = args[args.index("--module") + 1]
    try:
        main(args[0], "--silent" in args, module)
    except (socket.timeout, OSError) as e:
        emit("error", type(e).__name__)
