"""pandas and xarray objects through velbrook.native, land_h and land_ci_summary keep their
index, coordinates and dimensions."""

import warnings

import numpy as np
import pytest

import velbrook
from velbrook import native

pd = pytest.importorskip("pandas")
xr = pytest.importorskip("xarray")

S = np.array([0.3, 0.9, 1.7])
H = native.H(10.0, S, 0.05)
H_UPPER = native.H(10.0, S, 1 - 0.95)  # land_h takes the upper limit's level


def test_pandas_series_keep_their_index():
    s = pd.Series(S, index=["north", "east", "south"], name="sdlog")
    h = native.H(10.0, s, 0.05)
    assert isinstance(h, pd.Series) and list(h.index) == list(s.index)
    assert h.to_numpy().tobytes() == H.tobytes()
    lower, upper = native.H_two_sided_equal_tailed(10.0, s, 0.9)
    assert isinstance(lower, pd.Series) and list(upper.index) == list(s.index)
    table = velbrook.land_h(10.0, s, 0.95)
    assert isinstance(table, pd.Series) and table.to_numpy().tobytes() == H_UPPER.tobytes()
    groups = velbrook.land_ci_summary(pd.Series([10, 12, 40], index=s.index), 1.0, s, mu=3.0)
    assert list(groups.estimate.index) == list(s.index)
    assert list(groups.confidence_interval().low.index) == list(s.index)
    assert list(groups.confidence_interval(0.8).high.index) == list(s.index)
    one = velbrook.land_ci_summary(12, 1.0, 0.9, mu=3.0)
    assert groups.pvalue["east"] == one.pvalue


def test_xarray_keeps_coordinates_and_dimensions():
    s = xr.DataArray(S, dims="site", coords={"site": ["a", "b", "c"]})
    n = xr.DataArray([10.0, 40.0], dims="size", coords={"size": [10, 40]})
    h = native.H(n, s, 0.05)  # xarray broadcasts by dimension name
    assert isinstance(h, xr.DataArray) and h.dims == ("size", "site")
    assert list(h.coords["site"].values) == ["a", "b", "c"]
    assert h.sel(size=10).values.tobytes() == H.tobytes()
    lower, upper = native.lognormal_interval_umpu(10.0, 1.0, s, 0.95)
    assert isinstance(upper, xr.DataArray) and upper.dims == ("site",)
    table = velbrook.land_h(10.0, s, 0.95)
    assert isinstance(table, xr.DataArray) and table.values.tobytes() == H_UPPER.tobytes()
    groups = velbrook.land_ci_summary(10, 1.0, s)
    assert isinstance(groups.estimate, xr.DataArray)
    assert list(groups.sdlog.coords["site"].values) == ["a", "b", "c"]


def test_nullable_series_and_masked_arrays_in_land_h():
    s = pd.Series([0.3, pd.NA, 1.7], dtype="Float64", index=["a", "b", "c"])
    h = velbrook.land_h(10.0, s, 0.95)
    assert list(h.index) == ["a", "b", "c"] and h.dtype == np.float64
    assert np.isnan(h["b"]) and h["c"] == H_UPPER[2]
    masked = np.ma.masked_array([0.3, -1.0, 1.7], mask=[0, 1, 0])  # a bad value, masked
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        h = velbrook.land_h(10.0, masked, 0.95)
    assert np.ma.is_masked(h) and h.mask.tolist() == [False, True, False]
    assert h[2] == H_UPPER[2]


def test_a_groupby_to_summaries_gives_series_named_for_what_they_hold():
    # The usual way to summaries: the groupby's columns are named count, mean and std, and
    # none of those names fits an estimate, a limit or a p-value.
    frame = pd.DataFrame({"site": ["a"] * 4 + ["b"] * 5,
                          "conc": [1.2, 3.4, 2.2, 0.9, 5.1, 4.4, 7.9, 3.3, 6.0]})
    summaries = np.log(frame["conc"]).groupby(frame["site"]).agg(["count", "mean", "std"])
    res = velbrook.land_ci_summary(summaries["count"], summaries["mean"], summaries["std"],
                                   mu=3.0)
    low, high = res.confidence_interval()
    fields = {"n": res.n, "meanlog": res.meanlog, "sdlog": res.sdlog,
              "estimate": res.estimate, "pvalue": res.pvalue, "mu": res.mu, "low": low,
              "high": high, "high at 0.8": res.confidence_interval(0.8).high}
    for name, series in fields.items():
        assert isinstance(series, pd.Series) and list(series.index) == ["a", "b"], name
        assert series.name == name.split(" ")[0], name
    # Each group is the sample of its site.
    b = velbrook.land_ci(frame["conc"][frame["site"] == "b"].to_numpy(), mu=3.0)
    assert res.estimate["b"] == pytest.approx(b.estimate, rel=1e-14)
    assert high["b"] == pytest.approx(b.confidence_interval().high, rel=1e-14)
    # An xarray DataArray is named in the same way.
    s = xr.DataArray(S, dims="site", coords={"site": ["a", "b", "c"]}, name="std")
    assert velbrook.land_ci_summary(10, 1.0, s).estimate.name == "estimate"
