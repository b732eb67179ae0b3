"""Finds the package under test and the list of the core's public functions.

The package is the one Python imports (an installed wheel, or build/python on PYTHONPATH
as make python-test sets it); failing that, the tree's own build/python after `make
python`. The sources in python/src hold no compiled module and are never imported.
"""

import importlib.util
import os
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TREE_BUILD = os.path.join(HERE, "..", "..", "build", "python")

if importlib.util.find_spec("velbrook") is None and os.path.isdir(
        os.path.join(TREE_BUILD, "velbrook")):
    sys.path.insert(0, os.path.abspath(TREE_BUILD))
if importlib.util.find_spec("velbrook") is None:
    raise ImportError("velbrook is not built: run `make python` in the source tree, or "
                      "install the package (see python/README.md)")

# The list of public functions: in the source tree, or in an unpacked sdist's core/.
DEF_FILE = next(path for path in (os.path.join(HERE, "..", "..", "src", "land_functions.def"),
                                  os.path.join(HERE, "..", "core", "land_functions.def"))
                if os.path.exists(path))


def public_functions():
    """(name, result kind, argument names) for each line of land_functions.def."""
    pattern = re.compile(r"^LAND_FUNCTION\((\w+),\s*(\w+),\s*\w+,\s*\d+,\s*\(([^)]*)\)\)",
                         re.MULTILINE)
    with open(DEF_FILE, encoding="utf-8") as f:
        return [(name, kind, [a.strip() for a in args.split(",") if a.strip()])
                for name, kind, args in pattern.findall(f.read())]


def r_library():
    """The R library holding the R package, which make python-test names in VELBROOK_RLIB
    (after make install), or None where it or Rscript is missing."""
    lib = os.environ.get("VELBROOK_RLIB")
    if not (lib and shutil.which("Rscript") and os.path.isdir(os.path.join(lib, "Velbrook"))):
        return None
    return lib
