#!/bin/sh
# strip as Debian's dh_strip runs it: the compiler's .comment and the .note
# section go too, which lintian asks for; the build-id note stays.
exec strip --remove-section=.comment --remove-section=.note --strip-unneeded "$@"
