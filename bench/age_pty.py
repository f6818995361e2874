#!/usr/bin/env python3
"""Runs age with a passphrase typed on a pseudo-terminal, as a user would.

Usage: age_pty.py PASSPHRASE AGE-ARGS...
age asks on /dev/tty (twice when encrypting); each prompt gets PASSPHRASE.
The exit status is age's.
"""
import os
import pty
import sys


def main() -> int:
    passphrase = sys.argv[1].encode() + b"\n"
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp("age", ["age"] + sys.argv[2:])
    seen = b""
    while True:
        try:
            data = os.read(fd, 4096)
        except OSError:  # the child closed the terminal
            break
        if not data:
            break
        seen += data
        # Answer each prompt once: "Enter passphrase..." and "Confirm passphrase:".
        while b"passphrase" in seen and b":" in seen[seen.index(b"passphrase"):]:
            cut = seen.index(b"passphrase")
            seen = seen[cut + seen[cut:].index(b":") + 1:]
            os.write(fd, passphrase)
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status)


if __name__ == "__main__":
    sys.exit(main())
