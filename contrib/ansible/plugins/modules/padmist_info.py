# Copyright (C) Harlune. All rights reserved.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: padmist_info
short_description: Lists the Harlune microphones connected to a computer
description:
  - Runs C(padmist-cli list --json) on the managed computer and returns every Harlune classroom
    microphone connected by its USB cable, with its state and settings.
  - The list is also set as the fact C(padmist_microphones).
  - A microphone that does not answer is listed with its state; it does not make the task fail.
  - Connected microphones are found through udev, or through the folder of C(PADMIST_VIRTUAL_BUS) when
    that is set (simulated microphones).
version_added: "1.0.0"
author: Harlune
extends_documentation_fragment:
  - harlune.padmist.padmist
attributes:
  check_mode:
    support: full
    description: Nothing is changed in either mode.
  diff_mode:
    support: none
  facts:
    support: full
notes:
  - The microphones are opened for a moment each; a port that the window of padmist holds is listed as
    C(cannot-open) with the holder in C(error).
seealso:
  - module: harlune.padmist.padmist_microphone
  - module: harlune.padmist.padmist_firmware
"""

EXAMPLES = r"""
- name: Read the microphones of this computer
  harlune.padmist.padmist_info:

- name: Name every microphone that is not working
  ansible.builtin.debug:
    msg: "{{ item.port }}: {{ item.state }}"
  loop: "{{ padmist_microphones | rejectattr('state', 'equalto', 'ok') }}"
"""

RETURN = r"""
microphones:
  description:
    - Every connected microphone, by port number, as C(padmist-cli list --json) gives it (the keys of
      the schema C(/usr/share/padmist/schemas/padmist-cli-list.schema.json)).
    - Also set as the fact C(padmist_microphones).
  returned: always
  type: list
  elements: dict
  contains:
    port:
      description: The port number n of COMn.
      type: int
      sample: 7
    devicePath:
      description: The serial device the port is opened at.
      type: str
      sample: /dev/ttyACM0
    kind:
      description: C(teacher), C(student) or C(unknown), from the USB product id.
      type: str
    vendorId:
      description: The USB vendor id, four upper-case hexadecimal digits.
      type: str
      sample: 23DC
    productId:
      description: The USB product id, four upper-case hexadecimal digits.
      type: str
      sample: "5081"
    state:
      description: >-
        C(ok), C(needs-update), C(no-reply), C(cannot-open), C(pending) or C(unplugged); the values
        below are known only when it is C(ok).
      type: str
    error:
      description: Why the port could not be opened when the state is C(cannot-open), else null.
      type: str
    name:
      description: The name shown on the Ostra Tower's display, or null.
      type: str
      sample: Room 12
    serialNumber:
      description: The serial number, or null.
      type: str
      sample: HM0012345
    firmwareVersion:
      description: The firmware version, or null.
      type: str
      sample: "1.23"
    channel1:
      description: Channel of switch position 1, 0 to 6 (A to E, Legacy A and B), or null.
      type: int
    channel2:
      description: Channel of switch position 2, 0 to 6, or null.
      type: int
    talkRange:
      description: The TalkRange level from 1 to 5, or null.
      type: int
    battery:
      description: The battery charge in percent, or null when not reported.
      type: int
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.harlune.padmist.plugins.module_utils.padmist import (
    COMMON_ARGS,
    CliError,
    list_microphones,
)


def main():
    module = AnsibleModule(argument_spec=dict(COMMON_ARGS), supports_check_mode=True)
    try:
        mics = list_microphones(module)
    except CliError as e:
        module.fail_json(msg=str(e), rc=e.rc, stdout=e.stdout, stderr=e.stderr)
    module.exit_json(changed=False, microphones=mics, ansible_facts=dict(padmist_microphones=mics))


if __name__ == "__main__":
    main()
