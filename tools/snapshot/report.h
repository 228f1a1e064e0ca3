// The tool's messages: one line each on standard error, after its name.
#pragma once

// Prints "vadrun-snapshot: " and the formatted text as one line.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
