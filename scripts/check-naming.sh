#!/usr/bin/env bash
# Checks the names under code/ against the README's table; fails on any finding.
#   scripts/check-naming.sh BUILD_DIR                 report (FILE:LINE: message)
#   scripts/check-naming.sh --fix BUILD_DIR [MORE...]  rename every finding, uses included
# The build folder needs only to be configured (compile_commands.json). MW_JOBS sets the
# parallel jobs (default: every core). See scripts/check_naming.py.
set -euo pipefail
exec python3 "$(dirname "$0")/check_naming.py" "$@"
