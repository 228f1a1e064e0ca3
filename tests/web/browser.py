"""The page's test fixture: a static server on 127.0.0.1, headless Chromium
driven through its DevTools pipe, and PNG reading; Python's library only."""

import base64
import functools
import http.server
import json
import os
import shutil
import struct
import subprocess
import tempfile
import threading
import time
import zlib

# Enough for a cold start of Chromium and llvmpipe on a busy machine; a
# passing test waits only as long as the page takes.
PATIENCE = 60.0

# What the page's frames and reshapes are counted by, from outside: every
# frame starts with a clear, every reshape sets the viewport. The
# extensions it asks for are counted too (it should ask for none).
COUNTERS = """
(() => {
    const counts = {frames: 0, reshapes: 0, extensions: 0};
    window.__vadrun = counts;
    const gl = WebGLRenderingContext.prototype;
    const clear = gl.clear;
    gl.clear = function (mask) { counts.frames++; return clear.call(this, mask); };
    const viewport = gl.viewport;
    gl.viewport = function (x, y, w, h) { counts.reshapes++; return viewport.call(this, x, y, w, h); };
    for (const name of ["getExtension", "getSupportedExtensions"]) {
        const original = gl[name];
        gl[name] = function (...args) { counts.extensions++; return original.apply(this, args); };
    }
})();
"""

# The page's folder again, in scratch, with COUNTERS as a script file of
# its own ahead of the page's scripts: for a browser that cannot add a
# script to every new document itself. A file, as the page's policy
# refuses inline scripts.
def counted_copy(folder, scratch):
    copy = os.path.join(scratch, "counted-page")
    shutil.copytree(folder, copy)
    with open(os.path.join(copy, "counters.js"), "w") as f:
        f.write(COUNTERS)
    index = os.path.join(copy, "index.html")
    with open(index, "rb") as f:
        page = f.read()
    with open(index, "wb") as f:
        f.write(page.replace(b"<script", b'<script src="counters.js"></script>\n<script', 1))
    return copy


class Server:
    """Serves one folder on 127.0.0.1 at a port the system picks, with
    headers, if given, added to every answer."""

    def __init__(self, folder, headers=()):
        handler = functools.partial(_QuietHandler, directory=folder, headers=headers)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, headers=(), **kwargs):
        self.extra_headers = headers
        super().__init__(*args, **kwargs)

    def end_headers(self):
        for name, value in self.extra_headers:
            self.send_header(name, value)
        super().end_headers()

    def log_message(self, *args):
        pass


class Chromium:
    """One headless Chromium with one page, spoken to over --remote-debugging-pipe."""

    def __init__(self, scratch, width, height, extra_flags=()):
        self.profile = tempfile.mkdtemp(prefix="chromium-", dir=scratch)
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()
        flags = [
            "--headless", "--remote-debugging-pipe",
            "--use-angle=gl-egl", "--ignore-gpu-blocklist",
            "--no-first-run", "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--disable-quic", "--user-data-dir=" + self.profile,
            "--window-size=%d,%d" % (width, height),
        ]
        # A device scale factor of Chromium's own, given as a flag, is the
        # screen's; resize then leaves it be (0) rather than emulating 1.
        self.own_ratio = any(f.startswith("--force-device-scale-factor=") for f in extra_flags)
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium refuses to start its sandbox as root
        env = dict(os.environ, HOME=self.profile, XDG_CONFIG_HOME=self.profile, XDG_CACHE_HOME=self.profile)
        # The pipe's two ends must be Chromium's descriptors 3 and 4.
        redirect = 'exec "$0" "$@" 3<&%d 4>&%d' % (to_browser_read, from_browser_write)
        self.process = subprocess.Popen(
            ["sh", "-c", redirect, "chromium", *flags, *extra_flags, "about:blank"],
            pass_fds=(to_browser_read, from_browser_write),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.next_id = 0
        self.replies = {}
        self.events = []
        self.lock = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        for domain in ("Page", "Runtime"):
            self.page(domain + ".enable")
        self.resize(width, height)
        self.page("Page.addScriptToEvaluateOnNewDocument", source=COUNTERS)

    def _read(self):
        pending = b""
        while True:
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                break
            pending += chunk
            *messages, pending = pending.split(b"\0")
            with self.lock:
                for raw in messages:
                    message = json.loads(raw)
                    if "id" in message:
                        self.replies[message["id"]] = message
                    else:
                        self.events.append(message)
                self.lock.notify_all()
        with self.lock:
            self.lock.notify_all()

    def _send(self, method, session, params):
        with self.lock:
            self.next_id += 1
            ident = self.next_id
        message = {"id": ident, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + PATIENCE
        with self.lock:
            while ident not in self.replies:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise RuntimeError("Chromium gave no answer to " + method)
                self.lock.wait(1.0)
            reply = self.replies.pop(ident)
        if "error" in reply:
            raise RuntimeError("%s failed: %s" % (method, reply["error"]))
        return reply.get("result", {})

    def call(self, method, **params):
        return self._send(method, None, params)

    def page(self, method, **params):
        return self._send(method, self.session, params)

    def evaluate(self, expression):
        result = self.page("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s threw: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, what):
        """Polls the page until expression is true; the page's own state, not a delay."""
        deadline = time.monotonic() + PATIENCE
        while not self.evaluate(expression):
            if time.monotonic() > deadline:
                raise AssertionError("the page never showed " + what)
            time.sleep(0.05)

    def open(self, url):
        self.page("Page.navigate", url=url)

    def counts(self):
        return self.evaluate("window.__vadrun ? [__vadrun.frames, __vadrun.reshapes] : [0, 0]")

    def resize(self, width, height, ratio=None):
        """The page's size in CSS pixels, and the device pixels to each. An
        emulated ratio reaches the page's media queries only once they are
        evaluated again, as a real change of screen has them: naming the
        media type the page already has, and then none, does that."""
        if ratio is None:
            ratio = 0 if self.own_ratio else 1
        self.page("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
                  mobile=False)
        for media in ("screen", ""):
            self.page("Emulation.setEmulatedMedia", media=media)

    def screenshot_png(self):
        return base64.b64decode(self.page("Page.captureScreenshot", format="png")["data"])

    def screenshot(self):
        return read_png(self.screenshot_png())

    def console_lines(self):
        with self.lock:
            calls = [e["params"] for e in self.events if e.get("method") == "Runtime.consoleAPICalled"]
        return [(c["type"], " ".join(str(a.get("value", "")) for a in c["args"])) for c in calls]

    def close(self):
        try:
            self.call("Browser.close")
        except RuntimeError:
            pass
        try:
            self.process.wait(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)


def read_png(data):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    position, idat = 8, b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG format"
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows
