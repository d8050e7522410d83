# Copyright (C) Harlune. All rights reserved.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: padmist_microphone
short_description: Sets the name, channels and TalkRange of Harlune microphones
description:
  - Brings the chosen Harlune classroom microphones connected to the managed computer to the name,
    channels and TalkRange given, through C(padmist-cli apply --json).
  - Only the settings given are compared and sent; a microphone that already has them is left alone, and
    the task reports C(changed) only when a value was sent to a microphone and read back from it.
  - In check mode the plan is run with C(--dry-run), which reports what would change and sends nothing.
  - With C(--diff) the settings before and after are shown per microphone.
  - A chosen microphone that cannot take the settings (it does not answer, needs a firmware update, is
    held by another program, or a value read back differs) makes the task fail with its message; the
    others are still set, and C(microphones) says what happened to each.
version_added: "1.0.0"
author: Harlune
options:
  name:
    description:
      - The name shown on the Ostra Tower's display, 1 to 12 characters of printable ASCII except the
        double quote; blanks at either end are dropped.
    type: str
  channels:
    description:
      - The channels of the two switch positions, which must differ; each a letter C(A) to C(E), C(LA) or
        C(LB) (Legacy Channel A and B), or a number from 0 to 6.
      - A list of two, or one text such as C(A,B).
      - Channels C, D and E need an Ostra Tower with the Channel Expansion Module and the legacy channels do
        not work with the Ostra system; both are refused with the rule's text unless C(confirm=true).
    type: list
    elements: str
  talk_range:
    description:
      - The TalkRange level, from 1 (talk longer, lowest power) to 5 (talk from farther away, highest power).
    type: int
    choices: [1, 2, 3, 4, 5]
  confirm:
    description:
      - Accepts the channels that need confirming (C(--yes)).
    type: bool
    default: false
extends_documentation_fragment:
  - harlune.padmist.padmist
  - harlune.padmist.padmist.selection
attributes:
  check_mode:
    support: full
  diff_mode:
    support: full
notes:
  - At least one of C(name), C(channels) and C(talk_range) is needed.
  - Every connected microphone is opened while the task runs, also those it is not for.
seealso:
  - module: harlune.padmist.padmist_info
  - module: harlune.padmist.padmist_firmware
"""

EXAMPLES = r"""
- name: Room 12's microphone
  harlune.padmist.padmist_microphone:
    serial: HM0012345
    name: Room 12
    channels: [A, B]
    talk_range: 4

- name: Every microphone of the building on channels A and B
  harlune.padmist.padmist_microphone:
    all: true
    channels: A,B

- name: Channel C, which the towers' Channel Expansion Module brings
  harlune.padmist.padmist_microphone:
    port: 7
    channels: [C, A]
    confirm: true
"""

RETURN = r"""
microphones:
  description: What happened to each chosen microphone, by port number.
  returned: always
  type: list
  elements: dict
  contains:
    port:
      description: The port number n of COMn.
      type: int
      sample: 7
    serial_number:
      description: The serial number, or null when the microphone did not say it.
      type: str
      sample: HM0012345
    result:
      description: >-
        C(changed) (values sent and read back), C(would-change) (check mode), C(unchanged) (already
        right) or C(failed).
      type: str
      sample: changed
    changed:
      description: The settings that were (or in check mode would be) changed, as padmist-cli names them.
      type: list
      elements: str
      sample: ['TalkRange 4']
    unchanged:
      description: The settings that were already right.
      type: list
      elements: str
      sample: ['name "Room 12"', 'channels A,B']
    error:
      description: Why the microphone failed, else null.
      type: str
      sample: no reply to the TalkRange command
    before:
      description: The microphone's settings before the task (null values when it did not answer).
      type: dict
      sample: {"name": "Classroom", "channels": "A,B", "talk_range": 3}
    after:
      description: >-
        Its settings after the task as read back (in check mode, as they would be); the values before
        when it failed.
      type: dict
      sample: {"name": "Room 12", "channels": "A,B", "talk_range": 4}
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.harlune.padmist.plugins.module_utils.padmist import (
    COMMON_ARGS,
    EXIT_DONE,
    EXIT_NO_MICROPHONE,
    EXIT_SOME_FAILED,
    EXIT_USAGE,
    CliError,
    channel_name,
    list_microphones,
    mic_label,
    not_ready,
    parse_channel,
    run_json,
    select_microphones,
)

import os
import re
import tempfile


def settings_of(mic):
    known = mic["state"] == "ok"
    channels = None
    if known and mic.get("channel1") is not None:
        channels = "%s,%s" % (channel_name(mic["channel1"]), channel_name(mic["channel2"]))
    return dict(
        name=mic.get("name") if known else None,
        channels=channels,
        talk_range=mic.get("talkRange") if known else None,
    )


def wanted_settings(module):
    """The settings asked for, checked as far as the plan file's form needs; the rules are padmist-cli's."""
    p = module.params
    wanted = {}
    if p["name"] is not None:
        # One line of the plan file holds it.
        if any(ord(c) < 0x20 or ord(c) == 0x7F for c in p["name"]):
            module.fail_json(msg="name: control characters and line breaks cannot be part of a name")
        wanted["name"] = p["name"].strip()
    if p["channels"] is not None:
        numbers = [parse_channel(c) for c in p["channels"]]
        if len(numbers) != 2 or None in numbers:
            module.fail_json(msg="channels takes two channels A to E, LA or LB (or 0 to 6), such as A,B; not %s"
                             % ",".join(p["channels"]))
        wanted["channels"] = "%s,%s" % (channel_name(numbers[0]), channel_name(numbers[1]))
    if p["talk_range"] is not None:
        wanted["talk_range"] = p["talk_range"]
    return wanted


def plan_text(targets, wanted):
    lines = ["; written by harlune.padmist.padmist_microphone"]
    keys = (("name", "name"), ("channels", "channels"), ("talk_range", "talk-range"))
    for mic in targets:
        lines.append("[%s]" % mic["serialNumber"])
        for key, plan_key in keys:
            if key in wanted:
                lines.append("%s=%s" % (plan_key, wanted[key]))
    return "\n".join(lines) + "\n"


def refusal(message):
    """A rule of the plan file as padmist-cli states it, without the file and line, in the task's terms."""
    message = re.sub(r"^.*?\.ini:[0-9]+: ", "", message)
    return message.replace("give --yes", "set confirm: true")


def diff_text(rows, side):
    parts = []
    for row in rows:
        values = row[side]
        parts.append("%s:\n" % ("COM%d %s" % (row["port"], row["serial_number"] or "")).strip())
        for key in ("name", "channels", "talk_range"):
            parts.append("  %s: %s\n" % (key, "-" if values[key] is None else values[key]))
    return "".join(parts)


def apply_plan(module, ready, wanted):
    folder = tempfile.mkdtemp(prefix="padmist-plan-", dir=module.tmpdir)
    plan = os.path.join(folder, "plan.ini")
    with open(plan, "w") as f:
        f.write(plan_text(ready, wanted))
    args = ["apply", plan, "--json"]
    if module.check_mode:
        args.append("--dry-run")
    if module.params["confirm"]:
        args.append("--yes")
    try:
        # 1: some microphone failed, maybe one the task is not for; 3: none is connected any more.
        dummy, document = run_json(module, args, (EXIT_DONE, EXIT_SOME_FAILED, EXIT_NO_MICROPHONE))
    except CliError as e:
        if e.rc == EXIT_USAGE:
            module.fail_json(msg=refusal(str(e).split(": ", 1)[-1]), rc=e.rc, stderr=e.stderr)
        raise
    return document


def main():
    argument_spec = dict(
        serial=dict(type="str"),
        port=dict(type="int"),
        all=dict(type="bool"),
        name=dict(type="str"),
        channels=dict(type="list", elements="str"),
        talk_range=dict(type="int", choices=[1, 2, 3, 4, 5]),
        confirm=dict(type="bool", default=False),
    )
    argument_spec.update(COMMON_ARGS)
    module = AnsibleModule(
        argument_spec=argument_spec,
        mutually_exclusive=[("serial", "port", "all")],
        required_one_of=[("serial", "port", "all"), ("name", "channels", "talk_range")],
        supports_check_mode=True,
    )
    p = module.params
    wanted = wanted_settings(module)
    try:
        targets = select_microphones(list_microphones(module), p["serial"], p["port"], bool(p["all"]))
        ready = [m for m in targets if not_ready(m) is None]
        applied = apply_plan(module, ready, wanted)["microphones"] if ready else []
    except CliError as e:
        module.fail_json(msg=str(e), rc=e.rc, stdout=e.stdout, stderr=e.stderr)

    rows = []
    for mic in targets:
        before = settings_of(mic)
        row = dict(port=mic["port"], serial_number=mic.get("serialNumber"), result="failed", changed=[],
                   unchanged=[], error=not_ready(mic), before=before, after=dict(before))
        if row["error"] is None:
            found = [r for r in applied if r["serialNumber"] == mic["serialNumber"]]
            if not found:
                row["error"] = "unplugged"
            else:
                result = found[0]
                row.update(port=result["port"], result=result["result"], changed=result["changed"],
                           unchanged=result["unchanged"], error=result["error"])
                if result["result"] != "failed":
                    # Every value sent was read back and compared by padmist-cli before it counted.
                    row["after"].update(wanted)
        rows.append(row)

    if not targets:
        module.warn("no microphone connected")
    changed = any(r["result"] in ("changed", "would-change") for r in rows)
    result = dict(changed=changed, microphones=rows)
    if module._diff:
        result["diff"] = dict(before=diff_text(rows, "before"), after=diff_text(rows, "after"))
    failed = [r for r in rows if r["result"] == "failed"]
    if failed:
        result["msg"] = "; ".join("%s: %s" % (mic_label(dict(port=r["port"], serialNumber=r["serial_number"])),
                                              r["error"]) for r in failed)
        module.fail_json(**result)
    module.exit_json(**result)


if __name__ == "__main__":
    main()
