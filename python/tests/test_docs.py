"""The examples in the docstrings of the Python layer, on python/README.md and in the
README's Python lines run and give what they show."""

import doctest
import os

import pytest

import velbrook
from velbrook import _exposure, _exposure_results, _power, _results, _signature, _stats

HERE = os.path.dirname(os.path.abspath(__file__))
FLAGS = doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE


@pytest.mark.parametrize("module", [_stats, _results, _power, _signature, _exposure,
                                    _exposure_results],
                         ids=lambda m: m.__name__)
def test_docstring_examples(module):
    if module is _power and not hasattr(velbrook.native, "lognormal_power_less"):
        pytest.skip("the core has no power functions")
    result = doctest.testmod(module, optionflags=FLAGS)
    assert result.attempted > 0 and result.failed == 0


# The package's own page (the sdist's README.md too) and, in the source tree, the README.
PAGES = {"python/README.md": os.path.join(HERE, "..", "README.md"),
         "README.md": os.path.join(HERE, "..", "..", "README.md")}


@pytest.mark.parametrize("page", sorted(PAGES))
def test_the_examples_of_the_readme_pages(page):
    path = PAGES[page]
    if not os.path.exists(path):
        pytest.skip(f"{page} is in the source tree only")
    if page == "python/README.md":
        # Its tour uses pandas and dask, which velbrook works with but does not need.
        pytest.importorskip("pandas")
        pytest.importorskip("dask.array")
    result = doctest.testfile(os.path.abspath(path), module_relative=False, optionflags=FLAGS)
    assert result.attempted > 0 and result.failed == 0
