"""page_test.py PAGE_DIR SNAPSHOT SCRATCH CASE: one check of the page in
headless Chromium on Mesa, served from 127.0.0.1. Status 0 when it holds;
otherwise every failed expectation is printed, then status 1."""

import os
import subprocess
import sys
import tempfile
import time

import browser
import firefox

# Pixels of the canvas may differ from vadrun-snapshot's by up to 3 steps a
# channel (piglit's tolerance), and only along edges, where two rasterisers
# may round a covered pixel differently: at most 1 in 2000 pixels beyond
# that. Chromium on Mesa's llvmpipe measured 0 such pixels at every size.
CHANNEL_TOLERANCE = 3
DIFFERING_SHARE = 0.0005

WIDE = (960, 400)
# Long enough for a frame that should not come to show up; a pass never
# depends on it.
SETTLE = 1.0
IDLE = 5.0

SENTENCE = "This page draws its picture with WebGL, which this browser does not offer."

failures = []


def expect(condition, text):
    if not condition:
        failures.append(text)


def compare(picture, snapshot_png, what):
    width, height, rows = picture
    ref_width, ref_height, ref = browser.read_png(snapshot_png)
    if (width, height) != (ref_width, ref_height):
        expect(False, "%s: the canvas is %d x %d, vadrun-snapshot's picture %d x %d"
               % (what, width, height, ref_width, ref_height))
        return
    differing, unequal = [], 0
    for y in range(height):
        for x in range(width):
            seen, wanted = rows[y][x], ref[y][x]
            if seen != wanted:
                unequal += 1
                if max(abs(a - b) for a, b in zip(seen, wanted)) > CHANNEL_TOLERANCE:
                    differing.append((x, y, seen, wanted))
    print("%s: of %d pixels, %d differ from vadrun-snapshot's, %d by more than %d steps"
          % (what, width * height, unequal, len(differing), CHANNEL_TOLERANCE))
    expect(len(differing) <= DIFFERING_SHARE * width * height,
           "%s: %d pixels differ; the first: %s" % (what, len(differing), ", ".join(
               "(%d, %d) seen %s expected %s" % d for d in differing[:5])))


def snapshot(tool, scratch, width, height):
    path = os.path.join(scratch, "snapshot-%dx%d.png" % (width, height))
    subprocess.run([tool, path, str(width), str(height)], check=True)
    with open(path, "rb") as f:
        return f.read()


def first_frame(chromium, url):
    chromium.open(url)
    chromium.wait_for("window.__vadrun && __vadrun.frames >= 1", "its first frame")


def check_picture(shown, url, tool, scratch):
    first_frame(shown, url)
    compare(shown.screenshot(), snapshot(tool, scratch, 500, 500), "500 x 500")


def check_resize(chromium, url, tool, scratch):
    first_frame(chromium, url)
    time.sleep(SETTLE)
    expect(chromium.counts() == [1, 1], "before the resize: frames and reshapes %s, expected [1, 1]"
           % chromium.counts())
    chromium.resize(*WIDE)
    chromium.wait_for("__vadrun.frames >= 2", "a frame after the resize")
    time.sleep(SETTLE)
    expect(chromium.counts() == [2, 2], "after one resize: frames and reshapes %s, expected [2, 2]"
           % chromium.counts())
    compare(chromium.screenshot(), snapshot(tool, scratch, *WIDE), "%d x %d after a resize" % WIDE)


def check_idle(chromium, url, _tool, _scratch):
    first_frame(chromium, url)
    time.sleep(SETTLE)
    chromium.page("Performance.enable")
    before_counts = chromium.counts()
    before = {m["name"]: m["value"] for m in chromium.page("Performance.getMetrics")["metrics"]}
    time.sleep(IDLE)
    after = {m["name"]: m["value"] for m in chromium.page("Performance.getMetrics")["metrics"]}
    after_counts = chromium.counts()
    script = after["ScriptDuration"] - before["ScriptDuration"]
    tasks = after["TaskDuration"] - before["TaskDuration"]
    print("idle %.0f s: %d frames, script %.3f ms, tasks %.3f ms, layouts %d, style recalcs %d"
          % (IDLE, after_counts[0] - before_counts[0], script * 1000, tasks * 1000,
             after["LayoutCount"] - before["LayoutCount"], after["RecalcStyleCount"] - before["RecalcStyleCount"]))
    expect(after_counts == before_counts, "idle: frames and reshapes went from %s to %s"
           % (before_counts, after_counts))
    expect(script == 0, "idle: scripts ran for %.3f ms" % (script * 1000))


def check_context_restored(chromium, url, tool, scratch):
    first_frame(chromium, url)
    chromium.evaluate("window.__lose = document.getElementById('canvas').getContext('webgl')"
                      ".getExtension('WEBGL_lose_context'); __lose.loseContext(); true")
    chromium.wait_for("document.getElementById('canvas').getContext('webgl').isContextLost()", "a lost context")
    frames = chromium.counts()[0]
    chromium.evaluate("__lose.restoreContext(); true")
    chromium.wait_for("__vadrun.frames > %d" % frames, "a frame after the context came back")
    compare(chromium.screenshot(), snapshot(tool, scratch, 500, 500), "500 x 500 after a lost context")


def check_no_webgl(chromium, url, _tool, _scratch):
    chromium.open(url)
    chromium.wait_for("document.querySelector('p') !== null", "its message")
    expect(chromium.evaluate("document.body.innerText.trim()") == SENTENCE,
           "no WebGL: the page reads %r" % chromium.evaluate("document.body.innerText"))
    expect(chromium.evaluate("document.querySelector('canvas')") is None, "no WebGL: the canvas is still there")
    errors = [text for kind, text in chromium.console_lines() if kind == "error"]
    expect(len(errors) == 1 and errors[0].startswith("Error "),
           "no WebGL: the console's error lines are %r, expected one starting with 'Error '" % errors)


def check_page(chromium, url, _tool, _scratch):
    chromium.page("Network.enable")
    first_frame(chromium, url)
    expect(chromium.evaluate("document.title") == "Vadrun", "the title is %r" % chromium.evaluate("document.title"))
    description = chromium.evaluate("document.querySelector('meta[name=description]')?.content || ''")
    expect(len(description) > 20, "the description is %r" % description)
    icon = chromium.evaluate("fetch(document.querySelector('link[rel=icon]').href).then(r => r.status)")
    expect(icon == 200, "the icon answers %r" % icon)
    expect(chromium.evaluate("document.body.innerText.trim()") == "", "text on the page: %r"
           % chromium.evaluate("document.body.innerText"))
    canvas = chromium.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                               " return [r.left, r.top, r.width, r.height]; })()")
    expect(canvas == [0, 0, 500, 500], "the canvas covers %s of the 500 x 500 page" % canvas)
    # The window's pixel format: 8 bits of red, green and blue, no alpha,
    # depth of at least 16 bits and a stencil of at least 4, no multisampling.
    bits = chromium.evaluate("(() => { const gl = document.getElementById('canvas').getContext('webgl');"
                             " return [gl.RED_BITS, gl.GREEN_BITS, gl.BLUE_BITS, gl.ALPHA_BITS, gl.DEPTH_BITS,"
                             " gl.STENCIL_BITS, gl.SAMPLES].map(p => gl.getParameter(p)); })()")
    red, green, blue, alpha, depth, stencil, samples = bits
    expect([red, green, blue, alpha, samples] == [8, 8, 8, 0, 0] and depth >= 16 and stencil >= 4,
           "the pixel format: red, green, blue, alpha, depth, stencil bits and samples %s" % bits)
    # No process to end: Escape, like every other key, changes nothing.
    before = chromium.counts()
    for kind in ("keyDown", "keyUp"):
        chromium.page("Input.dispatchKeyEvent", type=kind, key="Escape", code="Escape", windowsVirtualKeyCode=27)
    time.sleep(SETTLE)
    expect(chromium.counts() == before and chromium.evaluate("document.getElementById('canvas') !== null"),
           "after Escape: frames and reshapes %s, were %s" % (chromium.counts(), before))
    requests = [e["params"]["request"]["url"] for e in chromium.events if e.get("method") == "Network.requestWillBeSent"]
    strangers = [r for r in requests if not r.startswith(url) and not r.startswith("data:")]
    expect(requests and not strangers, "requests beyond the page's own host: %s" % strangers)


# name: (check, Chromium's extra flags); Firefox runs the picture cases.
CASES = {
    "picture": (check_picture, []),
    "resize": (check_resize, []),
    "idle": (check_idle, []),
    "context_restored": (check_context_restored, []),
    "no_webgl": (check_no_webgl, ["--disable-webgl"]),
    "page": (check_page, []),
    "firefox_picture": (check_picture, None),
    "firefox_resize": (check_resize, None),
}


def main():
    page_dir, tool, scratch_root, case = sys.argv[1:5]
    scratch_root = os.path.abspath(scratch_root)  # each browser's HOME
    check, flags = CASES[case]
    os.makedirs(scratch_root, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="web-%s-" % case, dir=scratch_root) as scratch:
        server = browser.Server(page_dir, counters=flags is None)
        shown = firefox.Firefox(scratch, 500, 500) if flags is None else browser.Chromium(scratch, 500, 500, flags)
        try:
            check(shown, server.url, tool, scratch)
        finally:
            shown.close()
            server.close()
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
