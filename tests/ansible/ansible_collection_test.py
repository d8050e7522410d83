#!/usr/bin/python3
"""The Ansible collection harlune.padmist with the real ansible-core against simulated microphones.

The collection is built into a tarball and installed from it with ansible-galaxy, as IT staff do; the
playbooks run with -c local against padmist-micsim processes on a virtual bus of their own and an update
service on 127.0.0.1 (a port the system chooses). What the playbooks did is read back with padmist-cli.

Usage: ansible_collection_test.py CLI MICSIM SAMPLES COLLECTION_SOURCE TMP_PARENT BUILD_DIR
"""

import http.server
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

CLI, MICSIM, SAMPLES, SOURCE, TMP_PARENT, BUILD_DIR = [os.path.abspath(a) for a in sys.argv[1:7]]
FAILURES = []
# The tests' own callback, which records the results as JSON.
CALLBACKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "callback_plugins")


def check(condition, what, detail=""):
    if not condition:
        FAILURES.append(what)
        print("FAIL: %s\n%s" % (what, detail), flush=True)
    return condition


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


class Rig:
    def __init__(self):
        os.makedirs(TMP_PARENT, exist_ok=True)
        self.root = tempfile.mkdtemp(prefix="ansible-", dir=TMP_PARENT)
        for sub in ("bus", "home", "runtime", "ansible-home", "service/updates/firmware/get", "playbooks"):
            os.makedirs(os.path.join(self.root, sub))
        os.chmod(self.path("runtime"), 0o700)
        self.sims = []
        env = dict(os.environ)
        env.update({
            "PADMIST_VIRTUAL_BUS": self.path("bus"),
            "XDG_DATA_HOME": self.path("home"),
            "XDG_RUNTIME_DIR": self.path("runtime"),
            # Simulated microphones come back from their loader at once.
            "PADMIST_CLI_UPDATE_WAIT_PERCENT": "50",
            "HOME": self.path("ansible-home"),
            "PATH": os.path.dirname(os.path.abspath(CLI)) + os.pathsep + env.get("PATH", "/usr/bin:/bin"),
            "ANSIBLE_COLLECTIONS_PATH": self.path("collections"),
            "ANSIBLE_LOCAL_TEMP": self.path("ansible-home/tmp"),
            "ANSIBLE_REMOTE_TMP": self.path("ansible-home/remote-tmp"),
            "ANSIBLE_PYTHON_INTERPRETER": "/usr/bin/python3",
            "ANSIBLE_NOCOLOR": "1",
            "ANSIBLE_RETRY_FILES_ENABLED": "0",
            "ANSIBLE_HOST_KEY_CHECKING": "0",
            "ANSIBLE_DEPRECATION_WARNINGS": "0",
        })
        env.pop("ANSIBLE_CONFIG", None)
        self.env = env

    def path(self, sub):
        return os.path.join(self.root, sub)

    def data_path(self):
        return self.path("home/Harlune/Padmist")

    def plug(self, port, *extra):
        sim = subprocess.Popen([MICSIM, "--quiet", "--port", str(port), "--loader-delay", "200",
                                "--reboot-delay", "200"] + list(extra), env=self.env)
        self.sims.append(sim)
        dev = self.path("bus/COM%d.dev" % port)
        if not wait_for(lambda: os.path.exists(dev), 20):
            raise RuntimeError("the simulator of COM%d did not plug in" % port)

    def cli(self, *args):
        result = subprocess.run([CLI, "--timeout", "3"] + list(args), env=self.env, cwd=self.root, text=True,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
        return result

    def mics(self):
        """list --json by serial number."""
        result = self.cli("list", "--json")
        if not result.stdout.startswith("{"):
            raise RuntimeError("padmist-cli list --json: %d %s" % (result.returncode, result.stderr))
        return {m["serialNumber"] or "COM%d" % m["port"]: m for m in json.loads(result.stdout)["microphones"]}

    def history(self):
        return json.loads(self.cli("history", "--json").stdout)["attempts"]

    def playbook(self, text, *args):
        """Runs the playbook text against localhost, as ansible_playbook does."""
        name = self.path("playbooks/play-%d.yml" % len(os.listdir(self.path("playbooks"))))
        with open(name, "w") as f:
            f.write(text)
        return self.ansible_playbook(name, *args)

    def ansible_playbook(self, playbook, *args):
        """Runs a playbook against localhost; returns (rc, its output, the recorded results or None)."""
        record = self.path("results.json")
        if os.path.exists(record):
            os.remove(record)
        env = dict(self.env, ANSIBLE_CALLBACK_PLUGINS=CALLBACKS, ANSIBLE_CALLBACKS_ENABLED="record_results",
                   PADMIST_TEST_RESULTS=record)
        result = subprocess.run(["ansible-playbook", "-c", "local", "-i", "localhost,", playbook] + list(args),
                                env=env, cwd=self.root, text=True, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=600)
        document = None
        if os.path.exists(record):
            with open(record) as f:
                document = json.load(f)
        return result.returncode, result.stdout, document

    def stop(self):
        for sim in self.sims:
            sim.send_signal(signal.SIGTERM)
        for sim in self.sims:
            try:
                sim.wait(10)
            except subprocess.TimeoutExpired:
                sim.kill()


def stats(document):
    return document["stats"]["localhost"]


def task_results(document, name):
    """The localhost results of the task called name, in order (a loop's items, then the whole), each
    with the key "failed" true when the callback was told it failed."""
    return [dict(r["result"], failed=r["status"] in ("failed", "item-failed"))
            for r in document["results"] if r["task"] == name and r["host"] == "localhost"]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class UpdateService(http.server.ThreadingHTTPServer):
    """The update service of the options, serving a folder laid out as the service's."""

    def __init__(self, folder):
        handler = lambda *a, **k: QuietHandler(*a, directory=folder, **k)
        super().__init__(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.serve_forever, daemon=True)
        self.thread.start()

    def url(self):
        return "http://127.0.0.1:%d/" % self.server_address[1]


# ---- the cases, in the order a school's IT staff would meet them ----


def install_collection(rig):
    """A built tarball installs with ansible-galaxy, and ansible-doc renders every module."""
    build = subprocess.run(["ansible-galaxy", "collection", "build", "--output-path", rig.root, SOURCE],
                           env=rig.env, text=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(build.returncode == 0, "ansible-galaxy collection build", build.stdout)
    tarball = rig.path("harlune-padmist-1.0.0.tar.gz")
    install = subprocess.run(["ansible-galaxy", "collection", "install", "--offline", "-p", rig.path("collections"),
                              tarball], env=rig.env, text=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(install.returncode == 0, "ansible-galaxy collection install", install.stdout)
    installed = rig.path("collections/ansible_collections/harlune/padmist")
    check(os.path.isfile(os.path.join(installed, "examples/school.yml")), "the examples are in the tarball")
    for module, options in (("padmist_info", ["cli", "timeout"]),
                            ("padmist_microphone", ["serial", "port", "all", "name", "channels", "talk_range",
                                                    "confirm"]),
                            ("padmist_firmware", ["serial", "file", "service", "version", "downgrade"])):
        doc = subprocess.run(["ansible-doc", "harlune.padmist." + module], env=rig.env, text=True,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        check(doc.returncode == 0 and "RETURN VALUES" in doc.stdout and "OPTIONS" in doc.stdout,
              "ansible-doc renders " + module, doc.stdout)
        for option in options:
            check(re.search(r"^[-=] %s$" % option, doc.stdout, re.M), "ansible-doc %s lists %s" % (module, option))
    return installed


def package_install_rule(rig):
    """The package's install rule puts the whole collection where ansible-core looks by default."""
    prefix = rig.path("prefix")
    install = subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix, "--component", "ansible"],
                             text=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(install.returncode == 0, "cmake --install of the collection", install.stdout)
    # /usr/share/ansible/collections is in ansible-core's default COLLECTIONS_PATHS.
    collections = os.path.join(prefix, "share/ansible/collections")
    installed = os.path.join(collections, "ansible_collections/harlune/padmist")

    def files(top):
        return sorted(os.path.relpath(os.path.join(d, f), top) for d, dirs, names in os.walk(top)
                      for f in names if "__pycache__" not in d)
    check(files(installed) == files(SOURCE), "every file of the collection is installed",
          "%s\n%s" % (files(installed), files(SOURCE)))
    doc = subprocess.run(["ansible-doc", "harlune.padmist.padmist_firmware"],
                         env=dict(rig.env, ANSIBLE_COLLECTIONS_PATH=collections), text=True,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(doc.returncode == 0 and installed in doc.stdout, "ansible-doc finds the installed collection", doc.stdout)


SCHOOL_VARS = """
padmist_channels: [A, B]
padmist_talk_range: %(talk_range)d
padmist_rooms:
  HLROOM1:
    name: %(room1)s
    talk_range: 4
  HLROOM2:
    name: Room 2
    channels: [B, A]
padmist_firmware_version: "1.23"
"""


def example_playbook_twice(rig, installed):
    """The example playbook configures and updates three microphones; run again, it changes nothing."""
    settings = rig.path("school.yml")
    with open(settings, "w") as f:
        f.write(SCHOOL_VARS % dict(talk_range=3, room1="Room 1"))
    playbook = os.path.join(installed, "examples/school.yml")
    extra = ["-e", "padmist_hosts=localhost", "-e", "padmist_settings_file=" + settings]
    rc, out, first = rig.ansible_playbook(playbook, *extra)
    if not check(rc == 0 and first, "the example playbook runs", out):
        return
    check(stats(first)["changed"] > 0 and stats(first)["failures"] == 0, "the first run changes", out)
    mics = rig.mics()
    expect = {"HLROOM1": ("Room 1", 0, 1, 4), "HLROOM2": ("Room 2", 1, 0, 3), "HLROOM3": ("Classroom", 0, 1, 3)}
    for serial, (name, ch1, ch2, level) in expect.items():
        got = mics.get(serial, {})
        check((got.get("name"), got.get("channel1"), got.get("channel2"), got.get("talkRange"), got.get(
            "firmwareVersion")) == (name, ch1, ch2, level, "1.23"), "%s as the plan says" % serial, str(got))
    update = task_results(first, "Every microphone to the school's firmware")[0]
    history = {row["id"]: row for row in rig.history()}
    check(len(update["microphones"]) == 3, "every microphone's firmware result", str(update))
    for row in update["microphones"]:
        kept = history.get(row["history_id"], {})
        check(row["result"] == "updated" and row["version_before"] == "1.20" and row["version_after"] == "1.23"
              and kept.get("serialNumber") == row["serial_number"] and kept.get("result") == "succeeded",
              "the flash of %s and its history row" % row["serial_number"], "%s\n%s" % (row, kept))
    check(update["file"]["version"] == "1.23", "the service's file was flashed", str(update["file"]))

    rc, out, second = rig.ansible_playbook(playbook, *extra)
    check(rc == 0 and second and stats(second)["changed"] == 0 and stats(second)["failures"] == 0,
          "the second run changes nothing", out)
    if second:
        again = task_results(second, "Every microphone to the school's firmware")[0]
        check([row["result"] for row in again["microphones"]] == ["up-to-date"] * 3
              and all(row["history_id"] is None for row in again["microphones"]),
              "the second run flashes nothing", str(again))
    check(len(rig.history()) == 3, "no further history rows")


def check_mode_and_diff(rig, installed):
    """--check reports what would change and changes nothing; --diff shows before and after."""
    settings = rig.path("school.yml")
    with open(settings, "w") as f:
        f.write(SCHOOL_VARS % dict(talk_range=5, room1="Lab 1"))
    playbook = os.path.join(installed, "examples/school.yml")
    extra = ["-e", "padmist_hosts=localhost", "-e", "padmist_settings_file=" + settings]
    before = rig.mics()
    rc, out, dummy = rig.ansible_playbook(playbook, "--check", "--diff", *extra)
    check(rc == 0 and re.search(r"localhost\s+: ok=\d+\s+changed=[1-9]", out), "check mode reports a change", out)
    check(re.search(r"^-  name: Room 1$", out, re.M) and re.search(r"^\+  name: Lab 1$", out, re.M),
          "the diff shows the name before and after", out)
    check(re.search(r"^-  talk_range: 3$", out, re.M) and re.search(r"^\+  talk_range: 5$", out, re.M),
          "the diff shows the TalkRange before and after", out)
    check(rig.mics() == before, "check mode changed no microphone", "%s\n%s" % (before, rig.mics()))

    rc, out, dummy = rig.ansible_playbook(playbook, "--diff", *extra)
    check(rc == 0 and re.search(r"^\+  name: Lab 1$", out, re.M), "the run shows its diff", out)
    mics = rig.mics()
    check((mics["HLROOM1"]["name"], mics["HLROOM1"]["talkRange"], mics["HLROOM3"]["talkRange"]) == ("Lab 1", 4, 5),
          "the run after the check changed them", str(mics))


CONFIRM_PLAY = """
- name: Channel C
  hosts: localhost
  gather_facts: false
  tasks:
    - name: Room 1 on channel C
      harlune.padmist.padmist_microphone:
        serial: HLROOM1
        channels: [C, A]
        confirm: %s
"""


def confirmation(rig):
    """Channels that need confirming fail with the rule unless confirm: true."""
    rc, out, doc = rig.playbook(CONFIRM_PLAY % "false")
    result = task_results(doc, "Room 1 on channel C")[0] if doc else {}
    check(rc != 0 and result.get("failed") and "Channel Expansion Module" in result.get("msg", "")
          and "confirm: true" in result.get("msg", ""), "channel C is refused with the rule", out)
    check(rig.mics()["HLROOM1"]["channel1"] == 0, "the refusal sent nothing")
    rc, out, doc = rig.playbook(CONFIRM_PLAY % "true")
    check(rc == 0 and doc and stats(doc)["changed"] == 1, "confirm: true sets channel C", out)
    check(rig.mics()["HLROOM1"]["channel1"] == 2, "channel C read back")


EMPTY_PLAY = """
- name: A computer without a microphone
  hosts: localhost
  gather_facts: false
  environment:
    PADMIST_VIRTUAL_BUS: "%s"
  tasks:
    - name: Every microphone to TalkRange 2
      harlune.padmist.padmist_microphone:
        all: true
        talk_range: 2
    - name: Every microphone's firmware
      harlune.padmist.padmist_firmware:
        all: true
        file: "%s"
    - name: Room 1
      harlune.padmist.padmist_microphone:
        serial: HLROOM1
        talk_range: 2
      ignore_errors: true
    - name: None chosen settings
      harlune.padmist.padmist_microphone:
        all: false
        talk_range: 2
      ignore_errors: true
    - name: None chosen firmware
      harlune.padmist.padmist_firmware:
        all: false
        file: "%s"
      ignore_errors: true
"""


def no_microphone(rig):
    """All of no microphone is nothing to do; a serial number that is not there fails."""
    os.makedirs(rig.path("empty-bus"))
    image = os.path.join(SAMPLES, "5081_T_AB_1_30.bin.uld")
    rc, out, doc = rig.playbook(EMPTY_PLAY % (rig.path("empty-bus"), image, image))
    if not check(rc == 0 and doc, "the play on a computer without a microphone runs", out):
        return
    for task in ("Every microphone to TalkRange 2", "Every microphone's firmware"):
        result = task_results(doc, task)[0]
        check(not result["failed"] and not result.get("changed") and result.get("microphones") == []
              and "no microphone connected" in result.get("warnings", []), task + " has nothing to do", str(result))
    result = task_results(doc, "Room 1")[0]
    check(result["failed"] and result.get("msg") == "no microphone with the serial number HLROOM1 answers",
          "a missing serial number fails", str(result))
    # all: false chooses none: a failure that says so, not a traceback.
    for task in ("None chosen settings", "None chosen firmware"):
        result = task_results(doc, task)[0]
        check(result["failed"] and result.get("msg") == "no microphone chosen: give serial or port, or all: true"
              and "Traceback" not in str(result), task + " fails with its reason", str(result))


FAULT_PLAY = """
- name: A microphone that takes no setting
  hosts: localhost
  gather_facts: false
  module_defaults:
    group/harlune.padmist.padmist:
      # The unanswered setting is given up after three times this, plus half a second.
      timeout: 2
  tasks:
    - name: Read the microphones
      harlune.padmist.padmist_info:
    - name: Every microphone to TalkRange 2
      harlune.padmist.padmist_microphone:
        all: true
        talk_range: 2
"""


def failing_microphone(rig):
    """A microphone that answers its summary but never a setting fails the host with its message."""
    # A recorded microphone that was only ever asked for its summary: a setting gets no answer.
    log = rig.path("deaf.log")
    with open(log, "w") as f:
        f.write("18Dec2026 01:00:00.000 D Serial Send: summary<0x0D>\r\n"
                "18Dec2026 01:00:00.040 D Serial Recv: summary=Room 9,HLDEAF,1.20,0,1,3,85<0x0D><0x0A>\r\n")
    rig.plug(9, "--serial", "HLDEAF", "--replay", log)
    rc, out, doc = rig.playbook(FAULT_PLAY)
    if not check(doc, "the fault playbook ran", out):
        return
    facts = task_results(doc, "Read the microphones")[0]["ansible_facts"]["padmist_microphones"]
    check(sorted(m["serialNumber"] for m in facts) == ["HLBRICK", "HLDEAF", "HLROOM1", "HLROOM2", "HLROOM3"],
          "padmist_info lists every microphone as a fact", str(facts))
    result = task_results(doc, "Every microphone to TalkRange 2")[0]
    check(rc == 2 and stats(doc)["failures"] == 1 and result.get("failed"), "the host failed", out)
    check(re.search(r"^COM9 HLDEAF: no reply to the TalkRange command$", result.get("msg", "")),
          "the failure names the microphone and why", result.get("msg", ""))
    rows = {row["serial_number"]: row for row in result.get("microphones", [])}
    check(rows.get("HLDEAF", {}).get("result") == "failed" and rows.get("HLROOM2", {}).get("result") == "changed",
          "the others were set all the same", str(rows))
    mics = rig.mics()
    check([mics[s]["talkRange"] for s in ("HLROOM1", "HLROOM2", "HLROOM3")] == [2, 2, 2],
          "the others read back at TalkRange 2", str(mics))


FIRMWARE_PLAY = """
- name: Firmware from a file
  hosts: localhost
  gather_facts: false
  tasks:
    - name: Room 2 to a version
      harlune.padmist.padmist_firmware:
        %s
        file: %s
        version: "%s"
"""


def firmware_to_a_version(rig):
    """A file brings a microphone to its version once; a wrong version or check mode flashes nothing."""
    image = os.path.join(SAMPLES, "5081_T_AB_1_30.bin.uld")
    rc, out, doc = rig.playbook(FIRMWARE_PLAY % ("serial: HLROOM2", image, "2.0"))
    result = task_results(doc, "Room 2 to a version")[0] if doc else {}
    check(rc != 0 and "holds firmware 1.30, not 2.0" in result.get("msg", ""), "a file of another version fails",
          out)
    rc, out, doc = rig.playbook(FIRMWARE_PLAY % ("serial: HLROOM2", image, "1.30"), "--check", "--diff")
    check(rc == 0 and doc and stats(doc)["changed"] == 1, "check mode would update", out)
    check(re.search(r"^-COM4 HLROOM2: firmware 1.23$", out, re.M) and
          re.search(r"^\+COM4 HLROOM2: firmware 1.30$", out, re.M), "the diff shows the versions", out)
    check(len(rig.history()) == 3 and rig.mics()["HLROOM2"]["firmwareVersion"] == "1.23",
          "check mode flashed nothing")
    rc, out, doc = rig.playbook(FIRMWARE_PLAY % ("serial: HLROOM2", image, "1.30"))
    result = task_results(doc, "Room 2 to a version")[0] if doc else {}
    row = (result.get("microphones") or [{}])[0]
    newest = rig.history()[0]
    check(rc == 0 and result.get("changed") and row.get("version_after") == "1.30"
          and row.get("history_id") == newest["id"] and newest["serialNumber"] == "HLROOM2",
          "the flash to 1.30 and its history row", "%s\n%s" % (out, newest))
    # One that needs an update is flashed with the file.
    rig.plug(6, "--serial", "HLBRICK", "--needs-update")
    rc, out, doc = rig.playbook(FIRMWARE_PLAY % ("port: 6", image, "1.30"))
    result = task_results(doc, "Room 2 to a version")[0] if doc else {}
    row = (result.get("microphones") or [{}])[0]
    rows = {h["id"]: h for h in rig.history()}
    check(rc == 0 and row.get("result") == "updated" and row.get("version_after") == "1.30"
          and row.get("serial_number") == "HLBRICK" and len(row.get("history_ids", [])) == 1
          and rows.get(row["history_id"], {}).get("fileName") == "5081_T_AB_1_30.bin.uld"
          and all(rows.get(i, {}).get("result") == "succeeded" for i in row["history_ids"])
          and rows[row["history_id"]]["versionAfter"] == "1.30",
          "a microphone that needed an update is brought to the version", "%s\n%s" % (out, rows))
    rc, out, doc = rig.playbook(FIRMWARE_PLAY % ("serial: HLROOM2", image, "1.30"))
    result = task_results(doc, "Room 2 to a version")[0] if doc else {}
    check(rc == 0 and not result.get("changed") and (result.get("microphones") or [{}])[0].get("result")
          == "up-to-date", "the second run skips it", out)


def main():
    rig = Rig()
    service = None
    started = time.monotonic()
    try:
        print("== " + package_install_rule.__doc__, flush=True)
        package_install_rule(rig)
        print("== " + install_collection.__doc__, flush=True)
        installed = install_collection(rig)
        # The service offers 1.23; the program's options name it.
        firmware = "5081_T_AB_1_23.bin.uld"
        shutil.copy(os.path.join(SAMPLES, firmware), rig.path("service/updates/firmware/get/" + firmware))
        with open(rig.path("service/updates/firmware/lst"), "w") as f:
            f.write(firmware + "\n")
        service = UpdateService(rig.path("service"))
        os.makedirs(rig.data_path())
        with open(os.path.join(rig.data_path(), "options.ini"), "w") as f:
            f.write("[General]\r\nharluneServerURL=%s\r\n" % service.url())
        rig.plug(3, "--serial", "HLROOM1")
        rig.plug(4, "--serial", "HLROOM2", "--talk-range", "2")
        rig.plug(5, "--serial", "HLROOM3", "--talk-range", "1", "--channel1", "3", "--channel2", "4")
        for case in (example_playbook_twice, check_mode_and_diff):
            print("== " + case.__doc__, flush=True)
            case(rig, installed)
        for case in (confirmation, no_microphone, firmware_to_a_version, failing_microphone):
            print("== " + case.__doc__, flush=True)
            case(rig)
    finally:
        rig.stop()
        if service:
            service.shutdown()
    print("%d failed checks, %.0f s" % (len(FAILURES), time.monotonic() - started))
    if FAILURES:
        print("kept for inspection: " + rig.root)
        return 1
    shutil.rmtree(rig.root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
