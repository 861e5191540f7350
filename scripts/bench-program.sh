#!/usr/bin/env bash
# Whole-program figures that the benchmark program cannot measure from inside.
set -euo pipefail
build=$1
echo "whole-program figures: (none yet)"
