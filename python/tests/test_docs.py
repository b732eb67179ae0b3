"""The examples in the docstrings of the Python layer run and give what they show."""

import doctest

import pytest

import velbrook
from velbrook import _power, _signature, _stats


@pytest.mark.parametrize("module", [_stats, _power, _signature], ids=lambda m: m.__name__)
def test_docstring_examples(module):
    if module is _power and not hasattr(velbrook.native, "lognormal_power_less"):
        pytest.skip("the core has no power functions")
    result = doctest.testmod(module, optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
    assert result.attempted > 0 and result.failed == 0
