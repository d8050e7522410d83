#!/usr/bin/python3
"""Validates the JSON document on standard input against a JSON Schema file.

Usage: json_schema_check.py SCHEMA < DOCUMENT
Exit status: 0 valid, 1 invalid or not JSON (each fault on standard error), 2 usage or no validator.
"""
import json
import sys

try:
    import jsonschema
except ImportError:
    sys.stderr.write("python3-jsonschema is not installed (scripts/deps.sh test)\n")
    sys.exit(2)

if len(sys.argv) != 2:
    sys.stderr.write(__doc__)
    sys.exit(2)
with open(sys.argv[1], encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
try:
    document = json.load(sys.stdin)
except ValueError as e:
    sys.stderr.write(f"not JSON: {e}\n")
    sys.exit(1)
faults = sorted(jsonschema.Draft202012Validator(schema).iter_errors(document), key=lambda e: list(e.path))
for fault in faults:
    where = "/".join(str(p) for p in fault.absolute_path) or "(top)"
    sys.stderr.write(f"{where}: {fault.message}\n")
sys.exit(1 if faults else 0)
