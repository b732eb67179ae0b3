#!/usr/bin/env bash
# Installs, from the Debian archive, whatever the build, the tests and the demo need
# and this machine lacks. Does nothing when everything is present.
set -euo pipefail

packages=(g++ cmake make libgtest-dev libbenchmark-dev r-base-dev r-cran-rcpp r-cran-testthat
          python3 python3-dev python3-numpy python3-setuptools python3-pytest python3-mpmath
          python3-build python3-venv python3-dask python3-distributed python3-pandas
          python3-xarray
          r-cran-knitr r-cran-rmarkdown r-cran-broom r-cran-xml2 r-cran-commonmark pandoc qpdf
          emscripten googletest chromium r-cran-survival)
# The browser calculator's build and tests run on node and npm: the machine's own where it
# has them (they may come from elsewhere than Debian), else Debian's.
command -v node > /dev/null || packages+=(nodejs)
command -v npm > /dev/null || packages+=(npm)

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
