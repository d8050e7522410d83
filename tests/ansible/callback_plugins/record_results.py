# Writes every task result and the play recap of a playbook run as one JSON file (the file named by
# PADMIST_TEST_RESULTS), beside the default output, for the collection's tests to read.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
name: record_results
type: aggregate
short_description: Writes task results and the recap as JSON for the tests
description:
  - Writes the results of every task and the recap to the file named by E(PADMIST_TEST_RESULTS).
"""

import json
import os

from ansible.plugins.callback import CallbackBase


class CallbackModule(CallbackBase):
    CALLBACK_VERSION = 2.0
    CALLBACK_TYPE = "aggregate"
    CALLBACK_NAME = "record_results"
    CALLBACK_NEEDS_ENABLED = True

    def __init__(self):
        super(CallbackModule, self).__init__()
        self.results = []

    def record(self, result, status):
        self.results.append(dict(task=result._task.get_name(), host=result._host.get_name(), status=status,
                                 result=result._result))

    def v2_runner_on_ok(self, result):
        self.record(result, "ok")

    def v2_runner_on_failed(self, result, ignore_errors=False):
        self.record(result, "failed")

    def v2_runner_on_skipped(self, result):
        self.record(result, "skipped")

    def v2_runner_item_on_ok(self, result):
        self.record(result, "item-ok")

    def v2_runner_item_on_failed(self, result):
        self.record(result, "item-failed")

    def v2_playbook_on_stats(self, stats):
        recap = {host: stats.summarize(host) for host in sorted(stats.processed)}
        with open(os.environ["PADMIST_TEST_RESULTS"], "w") as f:
            json.dump(dict(results=self.results, stats=recap), f, default=str)
