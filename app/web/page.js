// What the page does around the program in vadrun.js: names the canvas for
// a screen reader from the page's description, and puts one sentence in
// the canvas's place, with one Error line on the console, when the program
// cannot load, compile or draw. It runs before vadrun.js, which it watches.
"use strict";

// Only the first trouble is told: what follows from it would add nothing.
var say = (function () {
    var canvas = document.getElementById("canvas");
    canvas.setAttribute("aria-label", document.querySelector('meta[name="description"]').content);
    var said = false;
    return function (sentence, line) {
        if (!said) {
            said = true;
            var paragraph = document.createElement("p");
            paragraph.textContent = sentence;
            canvas.replaceWith(paragraph);
            console.error(line);
        }
    };
})();

// A script that fails to load fires its error at the element alone, seen
// here on its way down from the window.
addEventListener("error", function (event) {
    if (event.target instanceof HTMLScriptElement) {
        say("This page's program could not be loaded.", "Error loading " + event.target.src);
    }
}, true);

// The runtime in vadrun.js takes this object as its Module, and calls
// onAbort when the browser will not compile or start the program (no
// WebAssembly, a policy that forbids compiling it, a damaged file).
var Module = {
    onAbort: function (what) {
        say("This browser could not start this page's program.", "Error starting the program: " + what);
    }
};
