"""page_test.py PAGE_DIR SNAPSHOT SCRATCH CASE: one check of the page in
headless Chromium on Mesa (or Firefox ESR, for the firefox_ cases), served
from 127.0.0.1 or opened from disk. Status 0 when it holds; otherwise every
failed expectation is printed, then status 1."""

import os
import shutil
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

NO_WEBGL = "This page draws its picture with WebGL, which this browser does not offer."
NO_SCRIPT = "This page draws its picture with a script, and this browser runs none here."
POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'"

failures = []


def expect(condition, text):
    if not condition:
        failures.append(text)


def compare(picture, snapshot_png, what, share=DIFFERING_SHARE):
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
    expect(len(differing) <= share * width * height,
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


def check_shown(shown, tool, scratch, what, share):
    """The picture on screen against vadrun-snapshot at the same size, and
    the drawing buffer in that many pixels: drawn, not stretched."""
    picture = shown.screenshot()
    buffer = shown.evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
    expect(buffer == list(picture[:2]), "%s: the drawing buffer is %s for %d x %d pixels on screen"
           % (what, buffer, picture[0], picture[1]))
    compare(picture, snapshot(tool, scratch, picture[0], picture[1]), what, share)


def picture(width, height, share=DIFFERING_SHARE, from_disk=False):
    """A check of the first frame at width x height CSS pixels, the page
    served or opened from disk."""
    def check(shown, url, page_dir, tool, scratch):
        if (width, height) != (500, 500):
            shown.resize(width, height)
        first_frame(shown, "file://%s/index.html" % page_dir if from_disk else url)
        ratio = shown.evaluate("devicePixelRatio")
        check_shown(shown, tool, scratch, "%d x %d at the ratio %g" % (width, height, ratio), share)
    return check


def scaled(ratio):
    """Chromium's flags for a screen of ratio device pixels to a CSS pixel."""
    return ["--force-device-scale-factor=%g" % ratio]


def check_resize(chromium, url, _page_dir, tool, scratch):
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


# A new ratio of device pixels to CSS pixels alone, the page's size kept, as
# when a window moves to another screen or the zoom changes.
RATIOS = (2, 1.25, 1)


def check_ratio_change(chromium, url, _page_dir, tool, scratch):
    first_frame(chromium, url)
    for frames, ratio in enumerate(RATIOS, start=2):
        chromium.resize(500, 500, ratio)
        chromium.wait_for("__vadrun.frames >= %d" % frames, "a frame at the ratio %g" % ratio)
        time.sleep(SETTLE)
        expect(chromium.counts() == [frames, frames], "at the ratio %g: frames and reshapes %s, expected %s"
               % (ratio, chromium.counts(), [frames, frames]))
        check_shown(chromium, tool, scratch, "500 x 500 at the ratio %g" % ratio, 0)


def check_idle(chromium, url, _page_dir, _tool, _scratch):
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


def lose_context(chromium):
    chromium.evaluate("window.__lose = document.getElementById('canvas').getContext('webgl')"
                      ".getExtension('WEBGL_lose_context'); __lose.loseContext(); true")
    chromium.wait_for("document.getElementById('canvas').getContext('webgl').isContextLost()", "a lost context")


def check_context_restored(chromium, url, _page_dir, tool, scratch):
    first_frame(chromium, url)
    lose_context(chromium)
    frames = chromium.counts()[0]
    chromium.evaluate("__lose.restoreContext(); true")
    chromium.wait_for("__vadrun.frames > %d" % frames, "a frame after the context came back")
    compare(chromium.screenshot(), snapshot(tool, scratch, 500, 500), "500 x 500 after a lost context")


# A shader source that no compiler takes, in place of the layer's.
BROKEN_SHADERS = """
(() => {
    const gl = WebGLRenderingContext.prototype;
    const shaderSource = gl.shaderSource;
    gl.shaderSource = function (shader, source) { return shaderSource.call(this, shader, "not a shader"); };
})();
"""


def no_start(sentence, setup):
    """A check that the page, kept from drawing by setup, reads sentence
    alone and puts one Error line on the console."""
    def check(chromium, url, page_dir, _tool, scratch):
        setup(chromium, url, page_dir, scratch)
        chromium.wait_for("document.querySelector('p') !== null", "its sentence")
        expect(chromium.evaluate("document.body.innerText.trim()") == sentence,
               "the page reads %r, expected %r" % (chromium.evaluate("document.body.innerText"), sentence))
        expect(chromium.evaluate("document.querySelector('canvas')") is None, "the canvas is still there")
        errors = [text for kind, text in chromium.console_lines() if kind == "error"]
        expect(len(errors) == 1 and errors[0].startswith("Error "),
               "the console's error lines are %r, expected one starting with 'Error '" % errors)
    return check


def open_plainly(chromium, url, _page_dir, _scratch):
    chromium.open(url)


def open_without_program(chromium, _url, page_dir, scratch):
    copy = os.path.join(scratch, "page-without-program")
    shutil.copytree(page_dir, copy)
    os.remove(os.path.join(copy, "vadrun.js"))
    chromium.open("file://%s/index.html" % copy)


# A second policy of the host's, without 'wasm-unsafe-eval': the browser
# then refuses to compile the program.
def open_under_stricter_policy(chromium, _url, page_dir, _scratch):
    chromium.stricter = browser.Server(page_dir, headers=[("Content-Security-Policy", "script-src 'self'")])
    chromium.open(chromium.stricter.url)


def open_with_broken_shaders(chromium, url, _page_dir, _scratch):
    chromium.page("Page.addScriptToEvaluateOnNewDocument", source=BROKEN_SHADERS)
    chromium.open(url)


def restore_with_broken_shaders(chromium, url, _page_dir, _scratch):
    first_frame(chromium, url)
    lose_context(chromium)
    chromium.evaluate(BROKEN_SHADERS + "; __lose.restoreContext(); true")


def check_no_script(chromium, url, _page_dir, _tool, _scratch):
    chromium.page("Emulation.setScriptExecutionDisabled", value=True)
    chromium.open(url)
    chromium.wait_for("document.readyState == 'complete'", "its end")
    text = chromium.evaluate("document.body.innerText.trim()")
    expect(text == NO_SCRIPT, "without scripts the page reads %r" % text)


def check_page(chromium, url, _page_dir, _tool, _scratch):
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
    expect(chromium.evaluate("__vadrun.extensions") == 0,
           "the page asked for WebGL extensions %d times" % chromium.evaluate("__vadrun.extensions"))
    # The policy the page carries; every picture case draws under it.
    policy = chromium.evaluate("document.querySelector('meta[http-equiv=Content-Security-Policy]')?.content")
    expect(policy == POLICY, "the page's policy is %r" % policy)
    theme = chromium.evaluate("document.querySelector('meta[name=theme-color]')?.content")
    expect(theme == "#000000", "the theme colour is %r" % theme)
    # A screen reader meets the canvas as an image named by the description.
    images = [(node.get("name") or {}).get("value") for node in chromium.page("Accessibility.getFullAXTree")["nodes"]
              if (node.get("role") or {}).get("value") == "image"]
    expect(images == [description], "the accessibility tree's images are named %s" % images)
    requests = [e["params"]["request"]["url"] for e in chromium.events if e.get("method") == "Network.requestWillBeSent"]
    strangers = [r for r in requests if not r.startswith(url) and not r.startswith("data:")]
    expect(requests and not strangers, "requests beyond the page's own host: %s" % strangers)


# name: (check, Chromium's extra flags, or None for Firefox).
CASES = {
    "picture": (picture(500, 500), []),
    # Where the hidden-face test of the offscreen scene looks: a layer that
    # drew the cube's back faces showed 1 or 2 of their pixels on its outline.
    "hidden_faces_800x600": (picture(800, 600, share=0), []),
    "hidden_faces_1680x1050": (picture(1680, 1050, share=0), []),
    "hidden_faces_1920x1200": (picture(1920, 1200, share=0), []),
    "ratio_2": (picture(500, 500, share=0), scaled(2)),
    "ratio_1_25": (picture(375, 667, share=0), scaled(1.25)),
    "ratio_1_5": (picture(375, 667, share=0), scaled(1.5)),
    "from_disk": (picture(500, 500, from_disk=True), []),
    "resize": (check_resize, []),
    "ratio_change": (check_ratio_change, []),
    "idle": (check_idle, []),
    "context_restored": (check_context_restored, []),
    "no_webgl": (no_start(NO_WEBGL, open_plainly), ["--disable-webgl"]),
    "program_missing": (no_start("This page's program could not be loaded.", open_without_program), []),
    "program_refused": (no_start("This browser could not start this page's program.", open_under_stricter_policy),
                        []),
    "shaders_refused": (no_start("This browser's WebGL could not compile the shaders that draw this page's"
                                 " picture.", open_with_broken_shaders), []),
    "restore_refused": (no_start("The picture could not be drawn again after the browser reset its WebGL.",
                                 restore_with_broken_shaders), []),
    "no_script": (check_no_script, []),
    "page": (check_page, []),
    "firefox_picture": (picture(500, 500), None),
    "firefox_resize": (check_resize, None),
    "firefox_from_disk": (picture(500, 500, from_disk=True), None),
}


def main():
    page_dir, tool, scratch_root, case = sys.argv[1:5]
    page_dir = os.path.abspath(page_dir)  # in file: addresses
    scratch_root = os.path.abspath(scratch_root)  # each browser's HOME
    check, flags = CASES[case]
    os.makedirs(scratch_root, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="web-%s-" % case, dir=scratch_root) as scratch:
        if flags is None:
            page_dir = browser.counted_copy(page_dir, scratch)
        server = browser.Server(page_dir)
        shown = firefox.Firefox(scratch, 500, 500) if flags is None else browser.Chromium(scratch, 500, 500, flags)
        try:
            check(shown, server.url, page_dir, tool, scratch)
        finally:
            shown.close()
            server.close()
            if getattr(shown, "stricter", None):
                shown.stricter.close()
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
