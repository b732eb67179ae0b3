"""Builds velbrook: the pure-Python package in src/velbrook and velbrook.native, the ufuncs of
the C++ core (every source of the core but the R boundary) compiled with ext/native.cpp.

In the source tree the core is ../src and the version is that of ../DESCRIPTION, the R
package's; an sdist carries copies of both (core/ and DESCRIPTION), so it builds alone.
"""

import concurrent.futures
import os
import re

import numpy
from setuptools import Extension, setup
from setuptools.command.build_py import build_py
from setuptools.command.sdist import sdist

here = os.path.dirname(os.path.abspath(__file__))
# setuptools wants paths relative to this directory.
os.chdir(here)


def first_existing(*paths):
    for path in paths:
        if os.path.exists(path):
            return path
    raise RuntimeError("the C++ core and DESCRIPTION were not found beside setup.py (core/, "
                       "as in an sdist) nor in the source tree (../src): build from either")


core = first_existing("core", os.path.join("..", "src"))
description_file = first_existing("DESCRIPTION", os.path.join("..", "DESCRIPTION"))
CORE_EXCLUDED = {"r_entry.cpp"}  # the R boundary, the only file that includes R
core_files = sorted(
    name for name in os.listdir(core)
    if name.endswith((".cpp", ".h", ".def")) and name not in CORE_EXCLUDED)
core_sources = [os.path.join(core, name) for name in core_files if name.endswith(".cpp")]


def read_version():
    with open(description_file, encoding="utf-8") as f:
        match = re.search(r"^Version:\s*(\S+)", f.read(), re.MULTILINE)
    if not match:
        raise RuntimeError(f"{description_file} has no Version field")
    return match.group(1)


def public_functions():
    """(name, result kind, argument names) of each line of land_functions.def."""
    pattern = re.compile(r"^LAND_FUNCTION\((\w+),\s*(\w+),\s*\w+,\s*\d+,\s*\(([^)]*)\)\)",
                         re.MULTILINE)
    with open(os.path.join(core, "land_functions.def"), encoding="utf-8") as f:
        text = f.read()
    return [(name, kind, [a.strip() for a in args.split(",") if a.strip()])
            for name, kind, args in pattern.findall(text)]


OUTPUTS = {"value": 1, "pair": 2, "sample_size": 2, "checked": 2, "checked_pair": 4}


def public_constants():
    """The names of the constants of land.h (constexpr doubles), which the module exports."""
    with open(os.path.join(core, "land.h"), encoding="utf-8") as f:
        return re.findall(r"^constexpr double (\w+) =", f.read(), re.MULTILINE)


def native_stub():
    """Type hints for velbrook.native, one entry per function of the core."""
    lines = ['"""Type hints for velbrook.native (made from land_functions.def at build '
             'time)."""', "", "from typing import Any", "", "from numpy.typing import ArrayLike",
             ""]
    for name, kind, args in public_functions():
        if kind in OUTPUTS:
            params = ", ".join(f"{a}: ArrayLike" for a in args)
            result = ("Any" if OUTPUTS[kind] == 1
                      else "tuple[" + ", ".join(["Any"] * OUTPUTS[kind]) + "]")
            lines.append(f"def {name}({params}, /, out: Any = ..., *, where: ArrayLike = ..., "
                         f"**kwargs: Any) -> {result}: ...")
        elif kind == "count":
            lines.append(f"def {name}() -> int: ...")
        else:
            lines.append(f"def {name}() -> None: ...")
    lines += [f"{name}: float" for name in public_constants()]
    lines += ["status_names: tuple[str, ...]", "status_causes: tuple[str, ...]"]
    # The functions of a whole sample with non-detects (ext/samples.cpp), and their names.
    lines += ["def censored_mle(x: ArrayLike, censored: ArrayLike) -> dict[str, Any]: ...",
              "def censored_ros(x: ArrayLike, censored: ArrayLike) -> dict[str, Any]: ...",
              "def censored_limits(statistic: str, x: ArrayLike, censored: ArrayLike, "
              "parameter: float = ..., conf: float = ..., side: str = ..., method: str = ..., "
              "replicates: int = ..., seed: int = ...) -> dict[str, Any]: ...",
              "censored_methods: tuple[str, ...]",
              "censored_method_descriptions: tuple[str, ...]", "limit_sides: tuple[str, ...]",
              "default_censored_method: str", "default_replicates: int", "min_replicates: int",
              "max_replicates: int", "default_seed: int", "min_detected: int"]
    return "\n".join(lines) + "\n"


class build_py_with_generated(build_py):
    """Adds velbrook/_version.py and velbrook/native.pyi to the built package."""

    def run(self):
        super().run()
        target = os.path.join(self.build_lib, "velbrook")
        self.mkpath(target)
        with open(os.path.join(target, "_version.py"), "w", encoding="utf-8") as f:
            f.write(f'"""The version, from the R package\'s DESCRIPTION."""\n\n'
                    f'version = "{read_version()}"\n')
        with open(os.path.join(target, "native.pyi"), "w", encoding="utf-8") as f:
            f.write(native_stub())


class sdist_with_core(sdist):
    """Puts the C++ core and DESCRIPTION into the sdist, beside setup.py."""

    def make_release_tree(self, base_dir, files):
        # The core's sources, which the extension lists as ../src/..., go into core/ instead.
        inside = [f for f in files if not os.path.normpath(f).startswith("..")]
        super().make_release_tree(base_dir, inside)
        self.mkpath(os.path.join(base_dir, "core"))
        for name in core_files:
            self.copy_file(os.path.join(core, name), os.path.join(base_dir, "core", name))
        self.copy_file(description_file, os.path.join(base_dir, "DESCRIPTION"))


def parallel_compile(jobs):
    """Compiles the sources of an extension `jobs` at a time (setuptools does one by one)."""
    from distutils import ccompiler

    def compile(self, sources, output_dir=None, macros=None, include_dirs=None, debug=0,
                extra_preargs=None, extra_postargs=None, depends=None):
        macros, objects, extra, pp_opts, build = self._setup_compile(
            output_dir, macros, include_dirs, sources, depends, extra_postargs)
        cc_args = self._get_cc_args(pp_opts, debug, extra_preargs)

        def one(obj):
            src, ext = build[obj]
            self._compile(obj, src, ext, cc_args, extra, pp_opts)

        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            list(pool.map(one, objects))
        return objects

    ccompiler.CCompiler.compile = compile


jobs = int(os.environ.get("VELBROOK_BUILD_JOBS", "1"))
if jobs > 1:
    parallel_compile(jobs)

native = Extension(
    "velbrook.native",
    [os.path.join("ext", "native.cpp"), os.path.join("ext", "samples.cpp")] + core_sources,
    include_dirs=[core, numpy.get_include()],
    # A changed header or function list rebuilds every object: the sources include them all.
    depends=[os.path.join(core, name) for name in core_files if not name.endswith(".cpp")]
    + [os.path.join("ext", "samples.h")],
    language="c++",
    # The same optimisation as the native library's own build, so the numbers are the same.
    extra_compile_args=["-std=c++17", "-O2"],
)

setup(
    version=read_version(),
    package_dir={"": "src"},
    packages=["velbrook"],
    package_data={"velbrook": ["py.typed"]},
    license_files=["LICENSE"],
    ext_modules=[native],
    cmdclass={"build_py": build_py_with_generated, "sdist": sdist_with_core},
)
