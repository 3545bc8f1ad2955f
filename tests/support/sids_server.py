#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A SiDS server for the tests: takes form POSTs on loopback and notes each body, one a line.

--answers 503,503,201 answers the first POSTs so, the last status standing for every later
one; --delay MS waits before each answer; --tls CERT KEY serves HTTPS. The port it listens on
is written to --port-file once it listens (--port 0: any free one).
"""
import argparse
import http.server
import os
import ssl
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("--port", type=int, default=0)
parser.add_argument("--port-file", required=True)
parser.add_argument("--log", required=True)
parser.add_argument("--answers", default="201")
parser.add_argument("--delay", type=int, default=0)
parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
args = parser.parse_args()

answers = [int(a) for a in args.answers.split(",")]
lock = threading.Lock()
posts = 0


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        global posts
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if args.delay:
            time.sleep(args.delay / 1000)
        with lock:
            status = answers[min(posts, len(answers) - 1)]
            posts += 1
            if 200 <= status < 300:
                with open(args.log, "ab") as log:
                    log.write(self.headers.get("Content-Type", "").encode() + b" " + body + b"\n")
        text = b"frame taken\n" if status < 300 else b"frame not wanted\n"
        self.send_response(status)
        self.send_header("Content-Length", str(len(text)))
        self.end_headers()
        self.wfile.write(text)

    def log_message(self, *_):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
if args.tls:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.tls[0], args.tls[1])
    server.socket = context.wrap_socket(server.socket, server_side=True)
with open(args.port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.replace(args.port_file + ".tmp", args.port_file)
server.serve_forever()
