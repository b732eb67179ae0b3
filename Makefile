# Every target sets up what it needs first (tools/setup.sh installs only what is missing).
BUILD    := build
RLIB     := $(BUILD)/Rlib
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
RSCRIPT  := R_LIBS=$(abspath $(RLIB)) Rscript

.PHONY: setup native native-test install r-test test demo bench check clean

setup:
	@bash tools/setup.sh

native: setup
	cmake -S . -B $(BUILD)/native -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/native -j $(JOBS)

native-test: native
	cd $(BUILD)/native && ctest --output-on-failure -j $(JOBS)

install: setup
	mkdir -p $(RLIB)
	R CMD INSTALL --preclean --no-multiarch --library=$(RLIB) .
	rm -f src/*.o src/*.so

r-test: install
	$(RSCRIPT) -e 'testthat::test_dir("tests/testthat", package = "Velbrook", load_package = "installed", stop_on_failure = TRUE)'

test: native-test r-test

demo: install
	$(RSCRIPT) demo/velbrook_demo.R $(BUILD)

# Benchmarks only: never part of test or CI. land_bench prints its table and summary, then
# umpu_bench (when present) runs, then the R call path is timed against native calls.
bench: install
	cmake -S . -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DVELBROOK_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	$(BUILD)/bench/land_bench
	if [ -x $(BUILD)/bench/umpu_bench ]; then $(BUILD)/bench/umpu_bench; fi
	$(RSCRIPT) bench/r_vs_native.R $(BUILD)/bench/land_bench

check: setup
	rm -rf $(BUILD)/check && mkdir -p $(BUILD)/check
	cd $(BUILD)/check && R CMD build --no-manual $(CURDIR) && _R_CHECK_FORCE_SUGGESTS_=false R CMD check --no-manual Velbrook_*.tar.gz

clean:
	rm -rf $(BUILD) src/*.o src/*.so
