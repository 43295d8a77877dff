# SPDX-License-Identifier: MIT
# korvalt's bash completion as bash runs it. Readline breaks the line into words at "=" and ":"
# as well as at blanks, so `korvalt --format=s` reaches the completion as the words `korvalt`,
# `--format`, `=`, `s`: the first table sets COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT as
# readline does; the second types into an interactive bash with bash-completion, through a
# pseudo-terminal, and reads the arguments that the completed line gives.
# usage: completion.py COMPLETION_SCRIPT
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

SCRIPT = os.path.abspath(sys.argv[1])
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"
FILES = ["something.cpp", "list.txt", "names.txt", "a=b.cpp", "x:y.cpp", "-x.cpp", "\u00fcn.cpp"]
FOLDERS = ["src", "names"]

# name, the line up to the cursor, its words as readline splits it up to the cursor's word, the
# replies (sorted), and the whole line where the cursor is not at its end
SPLIT_LINES = [
    ("a mode", "korvalt -p", ["korvalt", "-p"], ["-patch"]),
    ("an option with its values", "korvalt --fo", ["korvalt", "--fo"],
     ["--format=sarif", "--format=text"]),
    ("--format=s", "korvalt --format=s", ["korvalt", "--format", "=", "s"], ["sarif"]),
    ("--format= and nothing yet", "korvalt --format=", ["korvalt", "--format", "="],
     ["sarif", "text"]),
    ("--files-from= with names", "korvalt -check --files-from=na",
     ["korvalt", "-check", "--files-from", "=", "na"], ["names", "names.txt"]),
    ("--include= with names", "korvalt --include=sr", ["korvalt", "--include", "=", "sr"],
     ["src"]),
    ("--exclude= with names", "korvalt --exclude=sr", ["korvalt", "--exclude", "=", "sr"],
     ["src"]),
    ("an option after --format=sarif", "korvalt --format=sarif -ch",
     ["korvalt", "--format", "=", "sarif", "-ch"], ["-check"]),
    ("a name after a name", "korvalt a.cpp -x", ["korvalt", "a.cpp", "-x"], ["-x.cpp"]),
    ("a name holding =", "korvalt -diff a=b", ["korvalt", "-diff", "a", "=", "b"], ["b.cpp"]),
    ("a name holding :", "korvalt x:y", ["korvalt", "x", ":", "y"], ["y.cpp"]),
    ("after a name in UTF-8", "korvalt \u00fcn.cpp -", ["korvalt", "\u00fcn.cpp", "-"],
     ["-x.cpp"]),
    ("a name after --", "korvalt -- -", ["korvalt", "--", "-"], ["-x.cpp"]),
    ("the number after -j", "korvalt -j ", ["korvalt", "-j", ""], []),
    ("the cursor before a name", "korvalt --format=sa", ["korvalt", "--format", "=", "sa"],
     ["sarif"], "korvalt --format=sa x.cpp"),
    ("the cursor after UTF-8", "korvalt --include=\u00fc* --fo",
     ["korvalt", "--include", "=", "\u00fc*", "--fo"], ["--format=sarif", "--format=text"],
     "korvalt --include=\u00fc* --fo x.cpp"),
]

# name, what is typed (TAB completes), the arguments that the line then gives
TYPED_LINES = [
    ("--format=s", "korvalt --format=s\t\n", ["--format=sarif"]),
    ("--format=t", "korvalt -check --format=t\t\n", ["-check", "--format=text"]),
    ("--format= twice, then a choice", "korvalt --format=\t\tsa\t\n", ["--format=sarif"]),
    ("--files-from=", "korvalt --files-from=li\t\n", ["--files-from=list.txt"]),
    ("--include= with a folder", "korvalt --include=sr\t\n", ["--include=src/"]),
    ("--exclude= with a folder", "korvalt --exclude=sr\t\n", ["--exclude=src/"]),
    ("an option after --format=sarif", "korvalt --format=sarif -ch\t\n",
     ["--format=sarif", "-check"]),
    ("a name after the options", "korvalt -check --format=sarif som\t\n",
     ["-check", "--format=sarif", "something.cpp"]),
    ("a name holding =", "korvalt a=\t\n", ["a=b.cpp"]),
    ("after a name in UTF-8", "korvalt \u00fcn.cpp --format=s -x\t\n",
     ["\u00fcn.cpp", "--format=s", "-x.cpp"]),
    # Ctrl-B moves the cursor back over " -j 2": COMP_POINT counts characters, not bytes.
    ("in the middle, after UTF-8", "korvalt --include=\u00fc* --format=t -j 2" + "\x02" * 5 + "\t\n",
     ["--include=\u00fc*", "--format=text", "-j", "2"]),
    ("in the middle of the line", "korvalt --format=t -j 2" + "\x02" * 5 + "\t\n",
     ["--format=text", "-j", "2"]),
]

failures = []


def check(name, found, expected):
    if found != expected:
        failures.append(f"{name}: got {found}, expected {expected}")


def complete_split(folder, line, words, whole):
    """The replies of _korvalt for the line as readline splits it, the cursor after `line`."""
    program = ('source "$1"; COMP_LINE=$2; COMP_POINT=$3; shift 3; COMP_WORDS=("$@"); '
               'COMP_CWORD=$(($# - 1)); _korvalt; printf "%s\\n" "${COMPREPLY[@]}"')
    result = subprocess.run(
        ["bash", "--norc", "--noprofile", "-c", program, "bash", SCRIPT,
         whole[0] if whole else line, str(len(line)), *words],
        cwd=folder, env=dict(os.environ, LC_ALL="C.UTF-8"), capture_output=True, text=True,
        timeout=60, check=False)
    if result.returncode != 0 or result.stderr:
        return [f"status {result.returncode}: {result.stderr.strip()}"]
    return sorted(reply for reply in result.stdout.split("\n") if reply)


class Terminal:
    """An interactive bash on a pseudo-terminal, read as it writes."""

    def __init__(self, folder, environment):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            os.execvpe("bash", ["bash", "--norc", "--noprofile", "-i"], environment)
        self.output = b""
        self.read_to = 0

    def type(self, text):
        os.write(self.fd, text.encode())

    def wait_for(self, pattern, seconds=60):
        """The first match of `pattern` after the last one, or None once `seconds` are up."""
        expression = re.compile(pattern)
        deadline = time.monotonic() + seconds
        while True:
            found = expression.search(self.output, self.read_to)
            if found:
                self.read_to = found.end()
                return found
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    self.output += os.read(self.fd, 65536)
                except OSError:
                    return None

    def close(self):
        self.type("exit\n")
        for _ in range(100):
            pid, _ = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                break
            time.sleep(0.05)
        else:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
        os.close(self.fd)


def complete_typed(folder, home):
    if not os.path.exists(BASH_COMPLETION):
        failures.append(f"{BASH_COMPLETION} is missing: install bash-completion")
        return
    # Where bash-completion looks for a user's completions, as it finds the installed one.
    os.makedirs(os.path.join(home, "completions"))
    shutil.copy(SCRIPT, os.path.join(home, "completions", "korvalt"))
    inputrc = os.path.join(home, "inputrc")
    with open(inputrc, "w", encoding="utf-8") as settings:
        settings.write("set enable-bracketed-paste off\nset bell-style none\n")
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
                   "TERM": "dumb", "INPUTRC": inputrc, "LC_ALL": "C.UTF-8", "PS1": "$ ",
                   "BASH_COMPLETION_USER_DIR": home}
    terminal = Terminal(folder, environment)
    try:
        # korvalt as a shell function that shows its arguments: the marks are put together
        # when printed, so that the echo of the typed line never matches them.
        terminal.type(f"source {BASH_COMPLETION}; korvalt() {{ printf 'A%sS' RG; "
                      "printf '[%s]' \"$@\"; printf '\\n'; }; printf 'RE%sY\\n' AD\n")
        if not terminal.wait_for(rb"READY\r?\n"):
            failures.append("the interactive bash did not start: "
                            + terminal.output.decode(errors="replace"))
            return
        for name, typed, expected in TYPED_LINES:
            terminal.type(typed)
            line = terminal.wait_for(rb"ARGS((?:\[[^\]\r\n]*\])*)\r?\n")
            if not line:
                failures.append(f"{name}: no arguments came back: "
                                + terminal.output[terminal.read_to:].decode(errors="replace"))
                return
            check(f"typed {name}", re.findall(r"\[([^\]]*)\]", line.group(1).decode()),
                  expected)
        if not re.search(rb"sarif +text", terminal.output):
            failures.append("--format= twice did not list sarif and text: "
                            + terminal.output.decode(errors="replace"))
    finally:
        terminal.close()


def main():
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, "project")
        home = os.path.join(work, "home")
        os.makedirs(home)
        for name in FOLDERS:
            os.makedirs(os.path.join(folder, name))
        for name in FILES:
            with open(os.path.join(folder, name), "w", encoding="utf-8"):
                pass
        for name, line, words, expected, *whole in SPLIT_LINES:
            check(f"split {name}", complete_split(folder, line, words, whole), expected)
        complete_typed(folder, home)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print(f"PASS: {len(SPLIT_LINES)} split lines, {len(TYPED_LINES)} typed lines")


main()
