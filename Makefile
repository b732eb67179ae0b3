# Every target sets up what it needs first (tools/setup.sh installs only what is missing).
BUILD    := build
RLIB     := $(BUILD)/Rlib
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
RSCRIPT  := R_LIBS=$(abspath $(RLIB)) Rscript
# Debian's own interpreter: another python3 may come first on PATH.
PYTHON   ?= /usr/bin/python3
PYLIB    := $(BUILD)/python

.PHONY: help setup native native-test package-test install r-test python python-test python-wheel python-venv python-dist-test test demo bench bench-parallel check clean

# The first target: make alone lists the targets, each with the comment after its '##'.
help:  ## list the targets
	@grep -E '^[a-z-]+:.*## ' $(MAKEFILE_LIST) | sed -E 's/^([a-z-]+):.*## (.*)$$/  \1\t\2/' | expand -t 18
	@echo
	@echo "Builds and tests run JOBS processes at a time, by default one per core ($(JOBS) here);"
	@echo "on a shared machine give fewer, as in: make test JOBS=4"

setup:  ## install from the Debian archive what the build and the tests need
	@bash tools/setup.sh

native: setup  ## build the C++ library, its tests and the adversarial driver (build/native)
	cmake -S . -B $(BUILD)/native -DCMAKE_BUILD_TYPE=Release -DVELBROOK_WERROR=ON
	cmake --build $(BUILD)/native -j $(JOBS)

native-test: native  ## run the native suite (GoogleTest, accuracy, adversarial) under CTest
	cd $(BUILD)/native && ctest --output-on-failure -j $(JOBS)

install: setup  ## install the R package into build/Rlib
	mkdir -p $(RLIB)
	R CMD INSTALL --preclean --no-multiarch --library=$(RLIB) .
	rm -f src/*.o src/*.so

# The native build comes first: the tests that compare R with the library
# (test-power-native.R, test-estimate-native.R, test-exposure-native.R,
# test-censored-native.R) run its driver programs, which they find in VELBROOK_POWER_DRIVER,
# VELBROOK_ESTIMATE_DRIVER, VELBROOK_EXPOSURE_DRIVER and VELBROOK_CENSORED_DRIVER (and fail
# without them; R CMD check, which leaves the variables unset, skips them).
r-test: install native  ## run the R suite (testthat), after the native build it compares with
	VELBROOK_POWER_DRIVER=$(abspath $(BUILD))/native/power_driver \
	  VELBROOK_ESTIMATE_DRIVER=$(abspath $(BUILD))/native/estimate_driver \
	  VELBROOK_EXPOSURE_DRIVER=$(abspath $(BUILD))/native/exposure_driver \
	  VELBROOK_CENSORED_DRIVER=$(abspath $(BUILD))/native/censored_driver \
	  $(RSCRIPT) -e 'testthat::test_dir("tests/testthat", package = "Velbrook", load_package = "installed", stop_on_failure = TRUE)'

# The library as C++ users get it: installed and found with find_package, or added with
# add_subdirectory, by the small project in tests/cmake/consumer.
package-test: setup  ## build a small CMake consumer against the installed and the added library
	bash tests/cmake/package_test.sh $(JOBS)

# The Python package: velbrook.native compiled from src/ (without the R boundary) by
# python/setup.py, and the pure-Python layer, both into build/python.
python: setup  ## build the Python package into build/python
	cd python && VELBROOK_BUILD_JOBS=$(JOBS) $(PYTHON) setup.py -q build \
	  --build-base $(abspath $(BUILD))/python-build --build-lib $(abspath $(PYLIB))

python-test: python  ## run the Python suite (pytest)
	PYTHONPATH=$(abspath $(PYLIB)) VELBROOK_RLIB=$(abspath $(RLIB)) $(PYTHON) -m pytest -q \
	  -p no:cacheprovider python/tests

# The sdist, and the wheel built from it, offline with Debian's python3-build.
python-wheel: setup  ## build the Python sdist and wheel into build/python/dist
	rm -rf $(PYLIB)/dist
	cd python && VELBROOK_BUILD_JOBS=$(JOBS) $(PYTHON) -m build --no-isolation \
	  --outdir $(abspath $(PYLIB))/dist .

# The wheel installed into a virtual environment of your own, made by $(PYTHON) (Debian's
# interpreter, which has NumPy, whatever python3 comes first on PATH), with the system's
# packages for NumPy, pandas and dask.
VENV ?= $(HOME)/venvs/velbrook
python-venv: python-wheel  ## install the Python package into a venv made by Debian's python3 (VENV=~/venvs/velbrook)
	$(PYTHON) -m venv --system-site-packages $(VENV)
	$(VENV)/bin/python -m pip uninstall -q -y velbrook
	$(VENV)/bin/python -m pip install -q --no-index $(abspath $(PYLIB))/dist/velbrook-*.whl
	@$(VENV)/bin/python -c 'import velbrook; print("velbrook", velbrook.__version__, "is installed in $(VENV): run $(VENV)/bin/python")'

# The wheel installed into a fresh virtual environment and the suite run there; then the
# README's way to install, make python-venv, in a fresh clone with a python3 that has no
# NumPy first on PATH.
python-dist-test: python-wheel  ## check the sdist and wheel, test the wheel in a fresh venv, and the README's install
	bash python/tests/dist_test.sh $(PYTHON) $(abspath $(PYLIB))/dist $(abspath $(BUILD))/python-venv
	bash python/tests/clone_install_test.sh $(abspath $(BUILD))/python-clone $(JOBS)

# The suites of make test, one after another; tools/run_suites.sh keeps each one's output in
# build/test-logs/<suite>.log and ends with a line per suite and the total. A failing suite
# makes make test fail, after the others have run.
SUITES := native-test sanitize-test tsan-test package-test r-test python-test python-dist-test web-test
test:  ## set up and run every test suite (what CI runs), and sum them up
	@bash tools/run_suites.sh $(BUILD)/test-logs "$(MAKE) --no-print-directory JOBS=$(JOBS)" $(SUITES)

demo: install web  ## set up, then run Land's method on the bundled example data
	$(RSCRIPT) demo/velbrook_demo.R $(abspath $(BUILD))
	@echo "The calculator in the browser: open $(abspath $(BUILD))/web/index.html, or serve it with"
	@echo "  python3 -m http.server --bind 127.0.0.1 --directory $(BUILD)/web 8000   and open http://127.0.0.1:8000/"

# The calculator in the browser: src/ compiled by em++ (web/build.sh); its tests run the
# native suite under node and the page in headless Chromium (web/test.sh).
.PHONY: web web-test
web: setup  ## build the browser calculator into build/web (WebAssembly)
	BUILD=$(BUILD) JOBS=$(JOBS) bash web/build.sh

web-test: native install  ## the native suite under node, the module against the native build, the page in Chromium
	BUILD=$(BUILD) JOBS=$(JOBS) bash web/test.sh

# Benchmarks only: never part of test or CI. land_bench prints its table and summary, then
# umpu_bench (when present) and exposure_bench run, then the cost of H over a fine scan of s
# (h_cost_scan), then the R call path is timed against native calls, then one power and one
# sample size of power_land_test() against the native ones (add --slow by hand for the cases
# where R takes minutes), then the cost of land_ci()'s p-value is measured,
# then a Python loop of scalar calls against one vector call, then land_h's speed-up over
# cores, its planning on long vectors and the end of the workers of a killed caller
# (bench-parallel alone runs only these three).
bench: install python  ## run every benchmark (never part of test or CI)
	cmake -S . -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DVELBROOK_WERROR=ON -DVELBROOK_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	$(BUILD)/bench/land_bench
	if [ -x $(BUILD)/bench/umpu_bench ]; then $(BUILD)/bench/umpu_bench; fi
	$(BUILD)/bench/h_cost_scan
	$(BUILD)/bench/exposure_bench
	$(RSCRIPT) bench/r_vs_native.R $(BUILD)/bench/land_bench
	$(RSCRIPT) bench/power_r_vs_native.R $(BUILD)/bench/power_bench
	$(RSCRIPT) bench/p_value_cost.R
	PYTHONPATH=$(abspath $(PYLIB)) $(PYTHON) python/bench/loop_vs_vector.py
	$(RSCRIPT) bench/parallel_speedup.R $(ROUNDS)
	$(RSCRIPT) bench/dispatch_planning.R
	$(RSCRIPT) bench/killed_caller.R

ROUNDS ?= 5
bench-parallel: install  ## time land_h's parallel speed-up over cores (ROUNDS=5), long vectors, killed callers
	$(RSCRIPT) bench/parallel_speedup.R $(ROUNDS)
	$(RSCRIPT) bench/dispatch_planning.R
	$(RSCRIPT) bench/killed_caller.R

# R CMD build makes the tarball from a clean copy (src/*.o and build/ are left out) and
# R CMD check runs on that tarball; the check fails on any ERROR or WARNING.
check: setup  ## build the R tarball and run R CMD check on it
	rm -rf $(BUILD)/check && mkdir -p $(BUILD)/check
	cd $(BUILD)/check && R CMD build --no-manual $(CURDIR)
	cd $(BUILD)/check && _R_CHECK_FORCE_SUGGESTS_=false R CMD check --no-manual Velbrook_*.tar.gz
	@if grep -q -E "^Status: .*(ERROR|WARNING)" $(BUILD)/check/Velbrook.Rcheck/00check.log; then \
	  echo "check: R CMD check reported an ERROR or a WARNING"; exit 1; fi

clean:  ## remove build/ and compiled objects
	rm -rf $(BUILD) src/*.o src/*.so

# Hardening: the native suite and the adversarial driver built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the native functions from eight threads under
# ThreadSanitizer (both part of make test); the R suite under valgrind; the fuzz target.
.PHONY: sanitize sanitize-test tsan tsan-test valgrind fuzz

sanitize: setup  ## build the native suite with AddressSanitizer and UBSan
	cmake -S . -B $(BUILD)/sanitize -DCMAKE_BUILD_TYPE=Release -DVELBROOK_WERROR=ON -DVELBROOK_SANITIZE=ON
	cmake --build $(BUILD)/sanitize -j $(JOBS)

sanitize-test: sanitize  ## run the native suite under the sanitizers
	cd $(BUILD)/sanitize && ctest --output-on-failure -j $(JOBS)

tsan: setup  ## build the native suite with ThreadSanitizer
	cmake -S . -B $(BUILD)/tsan -DCMAKE_BUILD_TYPE=Release -DVELBROOK_WERROR=ON -DVELBROOK_TSAN=ON
	cmake --build $(BUILD)/tsan -j $(JOBS) --target native_tests

# Every native function called from eight threads and compared with serial calls
# (tests/native/threads_test.cpp); any race but the documented evaluation counter's
# (tests/native/tsan.supp) fails it.
tsan-test: tsan  ## run the native functions from eight threads under ThreadSanitizer
	TSAN_OPTIONS="suppressions=$(abspath tests/native/tsan.supp) halt_on_error=1 exitcode=66" \
	  $(BUILD)/tsan/native_tests --gtest_filter='Threads.*'

valgrind: install  ## run the R suite under valgrind (about 12 minutes)
	R_LIBS=$(abspath $(RLIB)) R -d "valgrind --error-exitcode=1" --vanilla -e 'testthat::test_dir("tests/testthat", package = "Velbrook", load_package = "installed", stop_on_failure = TRUE)'

# FUZZ_FLAGS="-fork=4 -ignore_crashes=1" keeps fuzzing past the first finding.
FUZZ_SECONDS ?= 600
fuzz: setup  ## build and run the libFuzzer target (FUZZ_SECONDS=600)
	mkdir -p $(BUILD)/fuzz/corpus
	clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
	  -Isrc -Itests/adversarial tests/fuzz/land_fuzz.cpp $(filter-out src/r_entry.cpp,$(wildcard src/*.cpp)) \
	  -o $(BUILD)/fuzz/land_fuzz
	$(BUILD)/fuzz/land_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=60 -artifact_prefix=$(BUILD)/fuzz/ $(FUZZ_FLAGS) $(BUILD)/fuzz/corpus

# Remakes the accuracy tests' reference table from the definitions in 40-digit arithmetic
# (Debian's python3 and python3-mpmath; about three hours with 4 processes on a busy machine,
# two of them the noncentral t's and the exposure statistics' rows). Finished
# rows are cached, so an interrupted run resumes. make test only reads the table.
.PHONY: reference
reference: setup  ## remake the 40-digit reference table (about three hours)
	mkdir -p $(BUILD)
	/usr/bin/python3 tools/make_reference.py --jobs 4 --cache $(BUILD)/reference.cache \
	  --out tests/native/data/reference.csv
