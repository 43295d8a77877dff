# SPDX-License-Identifier: MIT
# Validates a SARIF file against the OASIS schema: validatesarif.py SCHEMA REPORT
# Prints the first error and exits 1 when it is not valid.
import json
import sys

import jsonschema

with open(sys.argv[1], encoding="utf-8") as schema_file:
    schema = json.load(schema_file)
with open(sys.argv[2], encoding="utf-8") as report_file:
    report = json.load(report_file)
validator = jsonschema.Draft4Validator(schema)
errors = sorted(validator.iter_errors(report), key=lambda error: list(error.path))
if errors:
    print(f"{list(errors[0].path)}: {errors[0].message}")
    sys.exit(1)
print("valid")
