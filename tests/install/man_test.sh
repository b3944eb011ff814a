#!/usr/bin/env bash
# Every manual page passes mandoc's checks (warnings included).
set -eu
status=0
for page in "$1"/docs/man/*.[0-9]; do
  mandoc -T lint -W warning "$page" || { echo "mandoc: $page"; status=1; }
done
exit $status
