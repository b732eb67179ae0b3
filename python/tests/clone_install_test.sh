#!/usr/bin/env bash
# The README's way to install the Python package, as a new user meets it: in a fresh clone of
# this repository, `make python-venv VENV=...` with a python3 first on PATH that has no NumPy,
# then the README's first lines of Python in the venv it made. The clone has the committed
# tree only; outside a git repository (an sdist) there is nothing to clone and the test says so.
#
#   clone_install_test.sh WORK [JOBS]
set -euo pipefail
work=$1
jobs=${2:-4}
tree=$(cd "$(dirname "$0")/../.." && pwd)

if ! git -C "$tree" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  echo "clone_install_test: skipped, $tree is not a git work tree"
  exit 0
fi
rm -rf "$work"
mkdir -p "$work"
git clone -q "$tree" "$work/clone"

# A python3 without NumPy first on PATH, as on a machine with another interpreter before
# Debian's (this kind of machine has one): the first such python3 on PATH is put first.
# A virtual environment of Debian's python3 would not do: a venv made from it with
# --system-site-packages reaches Debian's NumPy again.
path=$PATH
bare=
for candidate in $(which -a python3 2> /dev/null); do
  if ! "$candidate" -c "import numpy" 2> /dev/null; then
    bare=$candidate
    path=$(dirname "$candidate"):$PATH
    break
  fi
done

venv=$work/venv
# A user's shell: no variables of the make that runs this test.
env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS PATH="$path" \
  make -C "$work/clone" python-venv VENV="$venv" JOBS="$jobs" > "$work/make.log" 2>&1 ||
  { cat "$work/make.log"; echo "clone_install_test: make python-venv failed"; exit 1; }

# The README's lines, from outside the clone, so that only the installed package is found.
out=$(cd "$work" && env -u PYTHONPATH "$venv/bin/python" -c '
import sys, velbrook
assert velbrook.__file__.startswith(sys.prefix), velbrook.__file__
print(velbrook.land_ci(velbrook.concentrations, alternative="less").confidence_interval())')
case "$out" in
  "ConfidenceInterval(low=0.0, high=10.958"*) ;;
  *) echo "clone_install_test: the installed package printed '$out'"; exit 1 ;;
esac
rm -rf "$work/clone"
if [ -n "$bare" ]; then
  echo "clone_install_test: make python-venv in a fresh clone, with $bare (no NumPy) first on PATH, installed velbrook into $venv"
else
  echo "clone_install_test: make python-venv in a fresh clone installed velbrook into $venv (every python3 on PATH has NumPy here, so the wrong interpreter was not tried)"
fi
