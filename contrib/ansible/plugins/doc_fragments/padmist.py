# Copyright (C) Harlune. All rights reserved.

from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    # The options every module of the collection has: how it runs padmist-cli.
    DOCUMENTATION = r"""
options:
  cli:
    description:
      - The padmist-cli program, a path or a name looked up in C(PATH) and C(/usr/bin).
    type: path
    default: padmist-cli
  timeout:
    description:
      - Seconds to wait for a microphone's reply after the last byte it sent (C(--timeout)); the
        program's default (5) when not given.
    type: int
"""

    # Which microphones a module is for.
    SELECTION = r"""
options:
  serial:
    description:
      - The microphone with this serial number.
      - One of C(serial), C(port) and C(all) is needed.
    type: str
  port:
    description:
      - The microphone on port COMn, by its number n (the port that harlune.padmist.padmist_info lists).
    type: int
  all:
    description:
      - Every connected microphone. A computer without one has nothing to do; the task warns and does not
        fail.
    type: bool
"""
