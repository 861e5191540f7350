#!/usr/bin/env bash
# Runs one of the web page's tests: run.sh TEST SITE_DIR [ARG...]. `make test` builds the site and
# installs the browser driver first; a suite run without them skips these tests (code 77).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
test="$1" site="$2"
shift 2
if [ ! -f "$site/zephyra.wasm" ]; then
  echo "web: no site in $site; 'make web' builds it (make test does)"
  exit 77
fi
if [ "$test" = browser_page ] && [ ! -d "$here/node_modules/playwright-core" ]; then
  echo "web: playwright-core is not installed; 'make web-test-deps' installs it (make test does)"
  exit 77
fi
exec node "$here/$test.js" "$site" "$@"
