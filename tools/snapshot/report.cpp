// Standard output may carry the PNG, so every message goes to standard error.
#include "report.h"

#include <cstdarg>
#include <cstdio>

void report(const char* format, ...)
{
    std::fputs("vadrun-snapshot: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
}
