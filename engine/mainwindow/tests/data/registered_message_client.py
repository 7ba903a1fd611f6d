#!/usr/bin/env python3
"""Another program sending the main window a registered message by name over its socket.

Usage: registered_message_client.py SOCKET NAME WPARAM LPARAM
Prints the window's answer as a decimal number."""
import socket
import struct
import sys


def main():
    path, name, wparam, lparam = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    units = name.encode("utf-16-le")
    body = struct.pack("<BH", 2, len(units) // 2) + units + struct.pack("<qq", wparam, lparam)
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as peer:
        peer.settimeout(10)
        peer.connect(path)
        peer.sendall(struct.pack("<I", len(body)) + body)
        answer = b""
        while len(answer) < 12:
            chunk = peer.recv(12 - len(answer))
            if not chunk:
                sys.exit("the window hung up")
            answer += chunk
    (length,) = struct.unpack_from("<I", answer)
    if length != 8:
        sys.exit("unexpected answer length %d" % length)
    print(struct.unpack_from("<q", answer, 4)[0])


if __name__ == "__main__":
    main()
