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
