"""The second browser: headless Firefox ESR on its own Xvfb (its WebGL needs
an X display), driven through Marionette, with the page test's interface."""

import base64
import json
import os
import signal
import socket
import subprocess
import time

import browser

PREFERENCES = """
user_pref("marionette.port", 0);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.disabledForTesting", true);
user_pref("network.connectivity-service.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
"""


def start_xvfb(scratch):
    """An Xvfb on a display number it picks itself; (process, display)."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                             "-screen", "0", "1280x1024x24"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            env=dict(os.environ, TMPDIR=scratch))
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + browser.PATIENCE
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk or time.monotonic() > deadline:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


class Firefox:
    def __init__(self, scratch, width, height):
        self.xvfb, display = start_xvfb(scratch)
        profile = os.path.join(scratch, "firefox-profile")
        os.makedirs(profile)
        with open(os.path.join(profile, "user.js"), "w") as f:
            f.write(PREFERENCES)
        env = dict(os.environ, DISPLAY=display, HOME=scratch, TMPDIR=scratch, MOZ_CRASHREPORTER_DISABLE="1")
        # Firefox may restart itself on a new profile, so the process that
        # ends up drawing need not be the one started: the whole session of
        # processes is Firefox's, and ending it ends them all.
        self.process = subprocess.Popen(
            ["firefox-esr", "--marionette", "--headless", "--no-remote", "--profile", profile, "about:blank"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.socket = None
        try:
            self._connect(profile)
            self.resize(width, height)
        except BaseException:
            self.close()
            raise

    def _connect(self, profile):
        # Firefox writes the port it took into the profile once it listens.
        port_file = os.path.join(profile, "MarionetteActivePort")
        deadline = time.monotonic() + browser.PATIENCE
        while not (os.path.exists(port_file) and open(port_file).read().strip()):
            if time.monotonic() > deadline:
                raise RuntimeError("Firefox's Marionette never listened")
            time.sleep(0.1)
        with open(port_file) as f:
            self.socket = socket.create_connection(("127.0.0.1", int(f.read())), timeout=browser.PATIENCE)
        self.pending = b""
        self.next_id = 0
        self._receive()  # the greeting
        self.call("WebDriver:NewSession", {})

    def _receive(self):
        while b":" not in self.pending:
            self.pending += self._chunk()
        length, rest = self.pending.split(b":", 1)
        while len(rest) < int(length):
            rest += self._chunk()
        self.pending = rest[int(length):]
        return json.loads(rest[:int(length)])

    def _chunk(self):
        chunk = self.socket.recv(65536)
        if not chunk:
            raise RuntimeError("Firefox closed Marionette's connection")
        return chunk

    def call(self, command, params):
        self.next_id += 1
        data = json.dumps([0, self.next_id, command, params]).encode()
        self.socket.sendall(str(len(data)).encode() + b":" + data)
        _, _, error, result = self._receive()
        if error:
            raise RuntimeError("%s failed: %s" % (command, error))
        return result

    def evaluate(self, expression):
        return self.call("WebDriver:ExecuteScript", {"script": "return (%s);" % expression, "args": []})["value"]

    def wait_for(self, expression, what):
        deadline = time.monotonic() + browser.PATIENCE
        while not self.evaluate(expression):
            if time.monotonic() > deadline:
                raise AssertionError("the page never showed " + what)
            time.sleep(0.05)

    def open(self, url):
        self.call("WebDriver:Navigate", {"url": url})

    def counts(self):
        return self.evaluate("window.__vadrun ? [__vadrun.frames, __vadrun.reshapes] : [0, 0]")

    def resize(self, width, height):
        """Makes the page's viewport width x height: the window around it is larger."""
        frame_width, frame_height = self.evaluate("[outerWidth - innerWidth, outerHeight - innerHeight]")
        self.call("WebDriver:SetWindowRect", {"width": width + frame_width, "height": height + frame_height})

    def screenshot(self):
        data = self.call("WebDriver:TakeScreenshot", {"full": False})["value"]
        return browser.read_png(base64.b64decode(data))

    def close(self):
        if self.socket is not None:
            try:
                self.call("Marionette:Quit", {})
            except (RuntimeError, OSError):
                pass
            self.socket.close()
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.xvfb.terminate()
        for process in (self.process, self.xvfb):
            try:
                process.wait(timeout=browser.PATIENCE)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
