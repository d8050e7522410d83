# Copyright (C) Harlune. All rights reserved.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: padmist_firmware
short_description: Brings the firmware of Harlune microphones to a version
description:
  - Flashes a firmware file into the chosen Harlune classroom microphones connected to the managed
    computer, one after the other, through C(padmist-cli update).
  - The file is a local firmware file (C(file)), or the newest one the update service configured in the
    program's options offers (C(service)), which C(padmist-cli check-update) downloads into the data
    folder first.
  - A microphone that already has the file's version is skipped, and so is one with a newer version unless
    C(downgrade=true); the task reports C(changed) only when a flash ran.
  - A microphone that needs an update (it cannot work until its firmware is updated) is flashed with the
    file, as C(padmist-cli update --file) does; should it come back with another version (or needing an
    update still), it is flashed once more.
  - Every flash is a row of the update history (C(padmist-cli history)); its id is returned per microphone.
  - In check mode nothing is flashed; the microphones that would be are reported. With C(service) the
    service is still asked, and a newer file it offers is downloaded into the data folder (no microphone is
    changed by that).
version_added: "1.0.0"
author: Harlune
options:
  file:
    description:
      - The firmware file to flash, a C(*.uld) file whose name carries its version
        (C(5081_T_HM_1_24.bin.uld) holds 1.24), on the managed computer.
      - One of C(file) and C(service) is needed.
    type: path
  service:
    description:
      - Flash the newest firmware file offered by the update service named in the program's options
        (C(harluneServerURL)), or already in the data folder when that is newer.
    type: bool
  version:
    description:
      - The firmware version the microphones are to have, such as C(1.24). The task fails when the file
        (or the newest file the service offers) holds another version, and flashes nothing.
      - Without it, the version of the file is the one wanted.
    type: str
  downgrade:
    description:
      - Flashes also a microphone whose firmware is newer than the file's (C(--yes)).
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
  - Do not unplug a microphone while it is being updated. A task stopped while a microphone is in its
    loader lets that flash finish first.
seealso:
  - module: harlune.padmist.padmist_info
  - module: harlune.padmist.padmist_microphone
"""

EXAMPLES = r"""
- name: Every microphone to the newest firmware of the school's update service
  harlune.padmist.padmist_firmware:
    all: true
    service: true

- name: Room 12's microphone to 1.24 from a file copied to the computer
  harlune.padmist.padmist_firmware:
    serial: HM0012345
    file: /var/cache/padmist/5081_T_HM_1_24.bin.uld
    version: "1.24"
"""

RETURN = r"""
file:
  description: The firmware file flashed (or that would be), and the version its name carries.
  returned: always
  type: dict
  contains:
    path:
      description: The file's path; with C(service) the file in the data folder.
      type: str
    version:
      description: The version the file holds.
      type: str
      sample: "1.24"
microphones:
  description: What happened to each chosen microphone, by port number.
  returned: always
  type: list
  elements: dict
  contains:
    port:
      description: The port number n of COMn.
      type: int
    serial_number:
      description: The serial number, or null when the microphone did not say it (one that needs an update).
      type: str
    result:
      description: >-
        C(updated), C(would-update) (check mode), C(up-to-date) (it has the file's version), C(newer) (it
        has a newer version and C(downgrade) is false) or C(failed).
      type: str
      sample: updated
    version_before:
      description: The firmware version before the task, or null.
      type: str
      sample: "1.23"
    version_after:
      description: The firmware version after the task as the microphone reports it, or null.
      type: str
      sample: "1.24"
    message:
      description: What padmist-cli said about the microphone (its result lines), or why it was skipped.
      type: str
    history_id:
      description: The id of the update history's row of the flash (C(padmist-cli history --json)), or null
        when none ran.
      type: int
      sample: 12
    history_ids:
      description: >-
        The ids of every history row of the task's flashes, oldest first; a microphone that needed an update
        and came back with another version has two.
      type: list
      elements: int
      sample: [11, 12]
    history_result:
      description: How the flash ended as the history has it (C(succeeded), C(failed), C(interrupted)), or null.
      type: str
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.harlune.padmist.plugins.module_utils.padmist import (
    COMMON_ARGS,
    EXIT_DONE,
    EXIT_NO_MICROPHONE,
    EXIT_SOME_FAILED,
    CliError,
    file_version,
    list_microphones,
    mic_label,
    not_ready,
    run,
    run_json,
    select_microphones,
    version_key,
)

import os


def firmware_file(module):
    """The file to flash and its version."""
    p = module.params
    if p["file"] is not None:
        if not os.path.isfile(p["file"]):
            module.fail_json(msg="file: %s is not a file" % p["file"])
        version = file_version(p["file"])
        if version is None:
            module.fail_json(msg="file: %s has no firmware file name (such as 5081_T_HM_1_24.bin.uld)" % p["file"])
        return p["file"], version
    # A file that could not be fetched is a failure of the command (1), said in the service's error.
    dummy, check = run_json(module, ["check-update", "--json"], (EXIT_DONE, EXIT_SOME_FAILED))
    service = check["service"]
    if not service["reached"]:
        module.fail_json(msg="the update service %s was not reached: %s" % (service["url"], service["error"]),
                         check_update=check)
    if service["error"]:
        module.fail_json(msg="the update service's file was not taken: %s" % service["error"], check_update=check)
    local = check["local"]
    if not local["file"]:
        module.fail_json(msg="the update service offers no firmware and the data folder holds none",
                         check_update=check)
    return local["file"], local["version"]


def history_rows(module):
    dummy, document = run_json(module, ["history", "--json"])
    return document["attempts"]


def plan_for(mic, wanted, downgrade):
    """(flash, result, message) for one microphone before anything is done."""
    if mic["state"] == "needs-update":
        return True, None, "needs an update"
    why = not_ready(mic)
    if why is not None:
        return False, "failed", why
    have = version_key(mic.get("firmwareVersion"))
    if have is None:
        return True, None, None
    if have == version_key(wanted):
        return False, "up-to-date", "already has firmware %s" % mic["firmwareVersion"]
    if have > version_key(wanted) and not downgrade:
        return False, "newer", "has firmware %s, newer than %s; downgrade: true flashes the older one" % (
            mic["firmwareVersion"], wanted)
    return True, None, None


def flash_one(module, mic, path, version, row, last_id):
    """Runs padmist-cli update for one microphone and fills in its row; returns the newest history id.

    A microphone that needs an update is flashed with the file; should it come back with another
    version, the file is flashed once more, as for any other.
    """
    rescued = mic["state"] == "needs-update"
    target = ["--serial", mic["serialNumber"]] if mic.get("serialNumber") else ["--port", str(mic["port"])]
    lines = []
    while True:
        args = ["update", "--file", path] + target
        if module.params["downgrade"]:
            args.append("--yes")
        rc, out, dummy = run(module, args, (EXIT_DONE, EXIT_SOME_FAILED, EXIT_NO_MICROPHONE))
        lines += [line.strip() for line in out.splitlines() if line.strip()]
        new_rows = [h for h in history_rows(module) if h["id"] > last_id]
        for h in sorted(new_rows, key=lambda h: h["id"]):
            row["history_ids"].append(h["id"])
            row.update(history_id=h["id"], history_result=h["result"])
            last_id = h["id"]
        row["result"] = "updated" if rc == EXIT_DONE and new_rows and row["history_result"] == "succeeded" \
            else "failed"
        if not rescued or row["result"] != "updated":
            break
        rescued = False
        back = [m for m in list_microphones(module) if m["port"] == mic["port"] and m["state"] == "ok"]
        have = version_key(back[0].get("firmwareVersion")) if back else None
        if have is None or have >= version_key(version):
            break
        target = ["--serial", back[0]["serialNumber"]]
    row["message"] = "\n".join(lines)
    return last_id


def main():
    argument_spec = dict(
        serial=dict(type="str"),
        port=dict(type="int"),
        all=dict(type="bool"),
        file=dict(type="path"),
        service=dict(type="bool"),
        version=dict(type="str"),
        downgrade=dict(type="bool", default=False),
    )
    argument_spec.update(COMMON_ARGS)
    module = AnsibleModule(
        argument_spec=argument_spec,
        mutually_exclusive=[("serial", "port", "all"), ("file", "service")],
        required_one_of=[("serial", "port", "all"), ("file", "service")],
        supports_check_mode=True,
    )
    p = module.params
    if p["service"] is False:
        module.fail_json(msg="service: false names no firmware; give file, or service: true")
    if p["version"] is not None and version_key(p["version"]) is None:
        module.fail_json(msg="version: %s is not a version such as 1.24" % p["version"])
    rows = []
    try:
        targets = select_microphones(list_microphones(module), p["serial"], p["port"], bool(p["all"]))
        path, version = firmware_file(module)
        if p["version"] is not None and version_key(p["version"]) != version_key(version):
            module.fail_json(msg="%s holds firmware %s, not %s" % (path, version, p["version"]),
                             file=dict(path=path, version=version))
        if not targets:
            module.warn("no microphone connected")
        last_id = max([row["id"] for row in history_rows(module)] or [0])
        for mic in targets:
            flash, result, message = plan_for(mic, version, p["downgrade"])
            row = dict(port=mic["port"], serial_number=mic.get("serialNumber"), result=result,
                       version_before=mic.get("firmwareVersion"), version_after=mic.get("firmwareVersion"),
                       message=message, history_id=None, history_ids=[], history_result=None)
            rows.append(row)
            if not flash:
                continue
            if module.check_mode:
                row["result"] = "would-update"
                continue
            last_id = flash_one(module, mic, path, version, row, last_id)
        if any(row["history_id"] is not None for row in rows):
            after = list_microphones(module)
            for row in rows:
                for mic in after:
                    same = mic.get("serialNumber") == row["serial_number"] if row["serial_number"] else \
                        mic["port"] == row["port"]
                    if same:
                        row.update(version_after=mic.get("firmwareVersion"), serial_number=mic.get("serialNumber"))
    except CliError as e:
        module.fail_json(msg=str(e), rc=e.rc, stdout=e.stdout, stderr=e.stderr, microphones=rows)

    result = dict(changed=any(r["history_id"] is not None or r["result"] == "would-update" for r in rows),
                  file=dict(path=path, version=version), microphones=rows)
    if module._diff:
        def text(key):
            return "".join("COM%d %s: firmware %s\n" % (
                r["port"], r["serial_number"] or "", r[key] or "-") for r in rows)
        result["diff"] = dict(before=text("version_before"),
                              after=text("version_after") if not module.check_mode else "".join(
                                  "COM%d %s: firmware %s\n" % (r["port"], r["serial_number"] or "",
                                                               version if r["result"] == "would-update"
                                                               else r["version_before"] or "-") for r in rows))
    failed = [r for r in rows if r["result"] == "failed"]
    if failed:
        result["msg"] = "; ".join("%s: %s" % (mic_label(dict(port=r["port"], serialNumber=r["serial_number"])),
                                              r["message"]) for r in failed)
        module.fail_json(**result)
    module.exit_json(**result)


if __name__ == "__main__":
    main()
