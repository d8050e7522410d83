# Running padmist-cli for the modules of harlune.padmist: its JSON output and its exit codes are the
# contract (padmist-cli(1), /usr/share/padmist/schemas), never its text lines.
#
# Copyright (C) Harlune. All rights reserved.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import re

# padmist-cli's exit codes.
EXIT_DONE = 0
EXIT_SOME_FAILED = 1
EXIT_USAGE = 2
EXIT_NO_MICROPHONE = 3
EXIT_NO_PORT_LIST = 4

# Channel numbers as the microphone and list --json give them, and as a plan file takes them.
CHANNEL_NAMES = ("A", "B", "C", "D", "E", "LA", "LB")

# The options every module takes, added to each module's own argument list.
COMMON_ARGS = dict(
    cli=dict(type="path", default="padmist-cli"),
    timeout=dict(type="int"),
)


class CliError(Exception):
    """padmist-cli could not do what was asked: a message for the task, and the run's output."""

    def __init__(self, message, rc=None, stdout="", stderr=""):
        super(CliError, self).__init__(message)
        self.rc = rc
        self.stdout = stdout
        self.stderr = stderr


def cli_command(module):
    """The program and the options before the command."""
    cli = module.params["cli"]
    if "/" not in cli:
        # Also where the package puts it when PATH lacks /usr/bin (a bare cron or sudo environment).
        cli = module.get_bin_path(cli, required=True, opt_dirs=["/usr/bin"])
    command = [cli]
    if module.params.get("timeout") is not None:
        command += ["--timeout", str(module.params["timeout"])]
    return command


def stderr_message(stderr):
    """padmist-cli's own message, without its program name prefix."""
    lines = [line.strip() for line in (stderr or "").splitlines() if line.strip()]
    # A usage error is followed by the command's usage; the first line says what was wrong.
    message = lines[0] if lines else ""
    if message.startswith("padmist-cli: "):
        message = message[len("padmist-cli: "):]
    return message


def run(module, args, accept=(EXIT_DONE,)):
    """Runs padmist-cli ARGS; returns (rc, stdout, stderr), raising CliError for any other exit code."""
    command = cli_command(module) + list(args)
    rc, out, err = module.run_command(command, environ_update={"LC_ALL": "C.UTF-8"})
    if rc not in accept:
        message = stderr_message(err) or "exit code %d" % rc
        raise CliError("padmist-cli %s: %s" % (args[0], message), rc, out, err)
    return rc, out, err


def run_json(module, args, accept=(EXIT_DONE,)):
    """Runs a command that prints one JSON object of version 1; returns (rc, object)."""
    rc, out, err = run(module, args, accept)
    try:
        document = json.loads(out)
    except ValueError:
        raise CliError("padmist-cli %s printed no JSON object" % args[0], rc, out, err)
    if not isinstance(document, dict) or document.get("version") != 1:
        raise CliError("padmist-cli %s printed JSON of another version than 1" % args[0], rc, out, err)
    return rc, document


def list_microphones(module):
    """Every connected microphone of list --json (possibly none)."""
    # 1: some microphone did not answer, which its state says; 3: none is connected.
    dummy, document = run_json(module, ["list", "--json"], (EXIT_DONE, EXIT_SOME_FAILED, EXIT_NO_MICROPHONE))
    return document["microphones"]


def mic_label(mic):
    serial = mic.get("serialNumber")
    return "COM%d%s" % (mic["port"], " " + serial if serial else "")


def select_microphones(mics, serial=None, port=None, all_microphones=False):
    """The microphones a task is for; raises CliError when none matches a serial number or port. All of
    none is none: a computer without a microphone has nothing to do, which the module warns about."""
    if all_microphones:
        return list(mics)
    if serial is not None:
        chosen = [m for m in mics if m.get("serialNumber") == serial]
        if not chosen:
            raise CliError("no microphone with the serial number %s answers" % serial, EXIT_NO_MICROPHONE)
        if len(chosen) > 1:
            # As padmist-cli: which of them is meant is not known.
            raise CliError("the serial number %s matches the microphones on %s; use port" % (
                serial, " and ".join("COM%d" % m["port"] for m in chosen)), EXIT_NO_MICROPHONE)
        return chosen
    if port is None:
        raise CliError("no microphone chosen: give serial or port, or all: true", EXIT_USAGE)
    chosen = [m for m in mics if m["port"] == port]
    if not chosen:
        raise CliError("no microphone on COM%d" % port, EXIT_NO_MICROPHONE)
    return chosen


def not_ready(mic):
    """Why a microphone cannot take a setting now, as padmist-cli says it; None when it can."""
    state = mic["state"]
    if state == "ok":
        return None
    if state == "needs-update":
        return "needs a firmware update first (padmist-cli update)"
    if state == "cannot-open":
        return "cannot open: %s" % mic.get("error")
    if state == "no-reply":
        return "no reply"
    if state == "pending":
        return "no reply yet"
    return state


def parse_channel(value):
    """A channel as a number from 0 to 6, from 0-6, A-E, LA or LB; None when it is none of these."""
    text = str(value).strip().upper()
    if text.isdigit():
        number = int(text)
        return number if number < len(CHANNEL_NAMES) else None
    aliases = {"LEGACY A": "LA", "LEGACY-A": "LA", "LEGACY B": "LB", "LEGACY-B": "LB"}
    text = aliases.get(text, text)
    return CHANNEL_NAMES.index(text) if text in CHANNEL_NAMES else None


def channel_name(number):
    if number is None or not 0 <= number < len(CHANNEL_NAMES):
        return None
    return CHANNEL_NAMES[number]


def version_key(text):
    """A firmware version text ("1.23") as numbers to compare; None when it is not one."""
    if not text or not re.match(r"^[0-9]+(\.[0-9]+){0,3}$", text):
        return None
    numbers = [int(part) for part in text.split(".")]
    return tuple(numbers + [0] * (4 - len(numbers)))


# The version a firmware file's name carries (5081_T_AB_1_23.bin.uld holds 1.23), as padmist-cli reads it.
FIRMWARE_NAME = re.compile(r"5081_.?_[A-Z\-]{2,}?_([0-9]+)_([0-9]+)\.bin\.uld", re.IGNORECASE)


def file_version(path):
    """The version text of a firmware file's name; None when the name is not a firmware name."""
    name = path.replace("\\", "/").rsplit("/", 1)[-1]
    found = FIRMWARE_NAME.fullmatch(name)
    if not found:
        return None
    return "%d.%d" % (int(found.group(1)), int(found.group(2)))
