"""Builds velbrook.native from the C++ core in ../src (all of it but the R boundary)."""

import glob
import os

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

# setuptools wants source paths relative to this directory, so everything is found from here.
here = os.path.dirname(os.path.abspath(__file__))
os.chdir(here)
core = os.path.join("..", "src")
core_sources = sorted(
    path for path in glob.glob(os.path.join(core, "*.cpp"))
    if os.path.basename(path) != "r_entry.cpp")
if not core_sources:
    raise RuntimeError(f"the C++ core was not found in {os.path.abspath(core)}: "
                       "build from the source tree")

# VELBROOK_BUILD_JOBS=k compiles k files at a time.
ParallelCompile("VELBROOK_BUILD_JOBS", default=1).install()

native = Pybind11Extension(
    "velbrook.native",
    [os.path.join("src", "native.cpp")] + core_sources,
    include_dirs=[core],
    cxx_std=17,
    # The same optimisation as the native library's own build, so the numbers are the same.
    extra_compile_args=["-O2"],
)

# The package is velbrook/ alone; the C++ sources are not installed as package data.
setup(packages=["velbrook"], include_package_data=False, ext_modules=[native],
      cmdclass={"build_ext": build_ext})
