"""A throw-away RFC 3161 timestamp server for the signing test.

Answers each POSTed timestamp query with `openssl ts -reply` under the TSA configuration
given, on 127.0.0.1 and a port of the system's choosing, which it prints as one line on
standard output once it listens. Runs until it is ended.

Usage: python3 timestamp_server.py <openssl ts configuration> <folder for queries>
"""

import http.server
import os
import subprocess
import sys
import tempfile

config, scratch = sys.argv[1], sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with tempfile.TemporaryDirectory(dir=scratch) as folder:
            query_file = os.path.join(folder, "query.tsq")
            reply_file = os.path.join(folder, "reply.tsr")
            with open(query_file, "wb") as out:
                out.write(query)
            made = subprocess.run(
                ["openssl", "ts", "-reply", "-config", config,
                 "-queryfile", query_file, "-out", reply_file],
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            if made.returncode != 0:
                sys.stderr.write(made.stderr.decode(errors="replace"))
                self.send_error(500)
                return
            with open(reply_file, "rb") as reply_in:
                reply = reply_in.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass  # standard output carries only the port


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
