#!/usr/bin/env bash
# Runs a validator on a file: validate.sh TOOL [ARGS...] FILE. Exits 77 (the
# tests' "skipped") when the tool is not installed on this machine.
if ! command -v "$1" > /dev/null; then
    echo "$1 is not installed; skipped"
    exit 77
fi
exec "$@"
