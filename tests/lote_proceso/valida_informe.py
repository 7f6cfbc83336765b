# valida_informe.py <schema> <report>
# Prints what the JSON Schema validator finds wrong with the report, one
# finding a line; exits 1 when it finds anything.
import json
import sys

import jsonschema

with open(sys.argv[1], encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
with open(sys.argv[2], encoding="utf-8") as f:
    report = json.load(f)
validator = jsonschema.Draft202012Validator(schema, format_checker=jsonschema.FormatChecker())
findings = ["%s: %s" % ("/".join(str(p) for p in e.absolute_path), e.message) for e in validator.iter_errors(report)]
for line in findings:
    print(line)
sys.exit(1 if findings else 0)
