"""measure.py PAGE_DIR SCRATCH [SCREENSHOT]: the page's figures, printed as
tables: its files' sizes raw and gzipped, and its load-to-first-frame time
in headless Chromium against a page that only clears a WebGL canvas, loaded
in turn in the same browser. Figures, not a test: nothing here passes or
fails. SCREENSHOT, if given, gets the page at 800 x 450 as a PNG (the
README's picture of it)."""

import gzip
import os
import statistics
import sys
import tempfile

import browser

LOADS = 24

FIRST_FRAME = """
(() => {
    const gl = WebGLRenderingContext.prototype;
    const clear = gl.clear;
    gl.clear = function (mask) {
        if (window.__firstFrame === undefined) { window.__firstFrame = performance.now(); }
        return clear.call(this, mask);
    };
})();
"""


def sizes(page_dir):
    print("| file | bytes | gzipped |")
    print("|---|---:|---:|")
    total, total_gzipped = 0, 0
    for name in sorted(os.listdir(page_dir)):
        with open(os.path.join(page_dir, name), "rb") as f:
            data = f.read()
        packed = len(gzip.compress(data, 9))
        print("| %s | %d | %d |" % (name, len(data), packed))
        if name.endswith((".js", ".wasm")):
            total, total_gzipped = total + len(data), total_gzipped + packed
    print("| .js + .wasm | %d (%.1f KiB) | %d (%.1f KiB) |" % (total, total / 1024, total_gzipped, total_gzipped / 1024))


def first_frames(page_dir, scratch):
    here = os.path.dirname(os.path.abspath(__file__))
    scene, plain = browser.Server(page_dir), browser.Server(here)
    chromium = browser.Chromium(scratch, 500, 500)
    chromium.page("Page.addScriptToEvaluateOnNewDocument", source=FIRST_FRAME)
    times = {"the page": [], "a WebGL clear alone": []}
    try:
        # The first load of each fills the browser's caches: not counted.
        for load in range(LOADS + 1):
            for what, url in (("the page", scene.url), ("a WebGL clear alone", plain.url + "clear_only.html")):
                chromium.open(url)
                chromium.wait_for("window.__firstFrame !== undefined", "a first frame")
                if load > 0:
                    times[what].append(chromium.evaluate("window.__firstFrame"))
    finally:
        chromium.close()
        scene.close()
        plain.close()
    print()
    print("Load to first frame (navigation start to the first clear), %d loads each, in turn, after one"
          " each that is not counted:" % LOADS)
    print("| page | median ms | interquartile ms | min ms | max ms |")
    print("|---|---:|---:|---:|---:|")
    for what, values in times.items():
        low, _, high = statistics.quantiles(values, n=4)
        print("| %s | %.0f | %.0f-%.0f | %.0f | %.0f |"
              % (what, statistics.median(values), low, high, min(values), max(values)))
    medians = [statistics.median(values) for values in times.values()]
    print("The page's median is %.2f times the bare clear's (the goal: at most 1.2)." % (medians[0] / medians[1]))


def screenshot(page_dir, scratch, path):
    server = browser.Server(page_dir)
    chromium = browser.Chromium(scratch, 800, 450)
    try:
        chromium.open(server.url)
        chromium.wait_for("window.__vadrun && __vadrun.frames >= 1", "its first frame")
        with open(path, "wb") as f:
            f.write(chromium.screenshot_png())
    finally:
        chromium.close()
        server.close()


def main():
    page_dir, scratch_root = sys.argv[1:3]
    os.makedirs(scratch_root, exist_ok=True)
    sizes(page_dir)
    with tempfile.TemporaryDirectory(prefix="web-measure-", dir=scratch_root) as scratch:
        first_frames(page_dir, scratch)
        if len(sys.argv) > 3:
            screenshot(page_dir, scratch, sys.argv[3])


if __name__ == "__main__":
    main()
