# make play: install, build the game, open it.  make test: install, build everything, run every test.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: play test build configure deps bench perf-report asan clean

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: configure
	@cmake --build $(BUILD) -j $(JOBS) --target lanehold
	@$(BUILD)/lanehold play

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do $$b; done

# Measures the game and its peers and writes docs/performance.md (a few minutes; valgrind adds instruction counts).
perf-report: build
	@python3 scripts/perf-report.py $(BUILD) --out docs/performance.md

asan: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLANEHOLD_SANITIZE=ON -DLANEHOLD_BENCH=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-asan
