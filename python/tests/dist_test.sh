#!/usr/bin/env bash
# The packages as users get them: checks what the sdist and the wheel in DIST hold, installs
# the wheel (built from the sdist) into a fresh virtual environment on PYTHON, with the
# system's site packages for numpy, pytest and dask, and runs the sdist's own tests there.
#
#   dist_test.sh PYTHON DIST VENV
set -euo pipefail
python=$1
dist=$2
venv=$3
tree=$(cd "$(dirname "$0")/../.." && pwd)

"$python" - "$dist" "$tree" <<'PY'
import glob, os, sys, tarfile, zipfile
dist, tree = sys.argv[1:]
(sdist,), (wheel,) = glob.glob(f"{dist}/velbrook-*.tar.gz"), glob.glob(f"{dist}/velbrook-*.whl")
with tarfile.open(sdist) as t:
    names = {n.split("/", 1)[1] for n in t.getnames() if "/" in n}
core = {f"core/{n}" for n in os.listdir(f"{tree}/src")
        if n.endswith((".cpp", ".h", ".def")) and n != "r_entry.cpp"}
needed = core | {"LICENSE", "DESCRIPTION", "setup.py", "pyproject.toml", "ext/native.cpp",
                 "src/velbrook/py.typed", "src/velbrook/__init__.py"}
missing = needed - names
if missing or "core/r_entry.cpp" in names:
    sys.exit(f"the sdist lacks {sorted(missing)} or holds the R boundary")
with zipfile.ZipFile(wheel) as w:
    names = w.namelist()
for pattern in ("velbrook-*.dist-info/LICENSE", "velbrook/py.typed", "velbrook/native.pyi",
                "velbrook/_version.py", "velbrook/native.*.so"):
    if not any(__import__("fnmatch").fnmatch(n, pattern) for n in names):
        sys.exit(f"the wheel lacks {pattern}")
print(f"dist_test: {os.path.basename(sdist)} and {os.path.basename(wheel)} hold what they must")
PY

rm -rf "$venv"
"$python" -m venv --system-site-packages "$venv"
"$venv/bin/python" -m pip install -q --no-index --no-deps "$dist"/velbrook-*.whl
# The tests of the unpacked sdist (which read the list of functions from its core/), with
# no PYTHONPATH: only the installed package can be imported.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -xzf "$dist"/velbrook-*.tar.gz -C "$work"
cd "$work"/velbrook-*/
env -u PYTHONPATH "$venv/bin/python" -c \
  'import sys, velbrook; assert velbrook.__file__.startswith(sys.prefix), velbrook.__file__'
env -u PYTHONPATH "$venv/bin/python" -m pytest -q -p no:cacheprovider tests
