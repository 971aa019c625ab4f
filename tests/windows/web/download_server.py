"""A loopback HTTP server for the download manager's tests. It serves the files of a folder
and tells the test what it sees through files in that folder.

  python3 download_server.py FOLDER      prints "port N" once it listens on 127.0.0.1

GET /page/<path>?status=N&charset=C&delay=MS&hold=KEY&abort=1&vary=1
    serves FOLDER/pages/<last part of path> (the folders of <path> only make the address),
    with status N (200), "text/html; charset=C" (no charset when not given), after MS
    milliseconds, once FOLDER/release-KEY exists, or cut off after half its bytes; with
    vary, the line "<p>answer N</p>" follows, N counting the server's answers, so that no two
    answers are alike
GET /redirect?to=PATH    302 to PATH
Every answer says "Cache-Control: no-store": a browser may not answer a second look at a page
from its cache. FOLDER/open holds the number of requests being answered; FOLDER/requests every
path asked.
"""
import http.server
import os
import sys
import threading
import time
import urllib.parse

folder = sys.argv[1]
lock = threading.Lock()
open_requests = 0
answers = 0


def next_answer():
    global answers
    with lock:
        answers += 1
        return answers


def record(change, path):
    global open_requests
    with lock:
        open_requests += change
        with open(os.path.join(folder, "open.tmp"), "w") as f:
            f.write(str(open_requests))
        os.replace(os.path.join(folder, "open.tmp"), os.path.join(folder, "open"))
        if change > 0:
            with open(os.path.join(folder, "requests"), "a") as f:
                f.write(path + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        if url.path == "/favicon.ico":
            return self.reply(404, b"", {})
        record(1, self.path)
        try:
            if url.path == "/redirect":
                return self.reply(302, b"", {"Location": query["to"]})
            if not url.path.startswith("/page/"):
                return self.reply(404, b"no such page", {})
            key = query.get("hold")
            while key and not os.path.exists(os.path.join(folder, "release-" + key)):
                time.sleep(0.02)
            time.sleep(int(query.get("delay", "0")) / 1000)
            name = url.path.rsplit("/", 1)[1]
            with open(os.path.join(folder, "pages", name), "rb") as f:
                body = f.read()
            if "vary" in query:
                body += b"<p>answer %d</p>\n" % next_answer()
            content = "text/html" + ("; charset=" + query["charset"] if "charset" in query else "")
            self.reply(int(query.get("status", "200")), body, {"Content-Type": content}, "abort" in query)
        finally:
            record(-1, self.path)

    def reply(self, status, body, headers, abort=False):
        self.send_response(status)
        self.send_header("Cache-Control", "no-store")
        for key, value in headers.items():
            self.send_header(key, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if abort:
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print("port", server.server_address[1], flush=True)
server.serve_forever()
