# make play: install, build the game, open it.  make test: install, build everything, run every test.
# make fuzz: each fuzz target with libFuzzer for FUZZ_SECONDS.  make soak: hours of game time under ASan/UBSan.
BUILD ?= build
JOBS  ?= $(shell nproc)

# make format: .clang-format applied to every C++ file (CI's ctest fails on an unformatted tree).
.PHONY: format play test build configure deps bench perf-report asan fuzz soak clean crash-long web serve web-deps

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

format: deps
	@bash scripts/format

bench: build
	@for b in $(BUILD)/bench/bench_*; do $$b; done

# Measures the game and its peers and writes docs/performance.md (a few minutes; valgrind adds instruction counts).
perf-report: build
	@python3 scripts/perf-report.py $(BUILD) --out docs/performance.md

asan: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLANEHOLD_SANITIZE=ON -DLANEHOLD_BENCH=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS)

# The long kill run: every write position of the crash play and 500 random kills (about two minutes).
crash-long: build
	@bash tools/crash/crash-harness.sh $(BUILD)/lanehold $(BUILD)/lanehold-savecheck $(BUILD)/crash-long --every-write --random 500 --seed $${SEED:-1}

# Clang builds the targets with libFuzzer, ASan and UBSan in build-fuzz/. New corpus entries go to
# build-fuzz/corpus/<target>, crashes to build-fuzz/crashes/<target>; copy a crash into tests/fuzz/<target>/
# once it is fixed, and ctest replays it from then on.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= scene script clock store
FUZZ_FLAGS   ?=
fuzz: deps
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang++ and libclang-rt-dev (apt-get install clang libclang-rt-14-dev)"; exit 2; }
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DLANEHOLD_FUZZ=ON -DLANEHOLD_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) $(addprefix --target fuzz_,$(FUZZ_TARGETS))
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$t build-fuzz/crashes/$$t; \
	  echo "fuzz: $$t for $(FUZZ_SECONDS) s"; \
	  build-fuzz/tools/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=30 -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/crashes/$$t/ -dict=tools/fuzz/$$t.dict $(FUZZ_FLAGS) \
	    build-fuzz/corpus/$$t tests/fuzz/$$t || exit 1; \
	done

# Ten hours of game time (SOAK_HOURS) headless under ASan and UBSan: buying, researching, runs lost and
# continued; fails when the resident memory grows by more than 1 % after the warm-up.
SOAK_HOURS ?= 10
soak: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLANEHOLD_SANITIZE=ON -DLANEHOLD_BENCH=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS) --target soak
	@build-asan/tools/soak/soak --hours $(SOAK_HOURS) --data-dir build-asan/soak-data

# The browser build in build-web/ with Debian's emscripten; `scripts/install-deps web` installs it, chromium and
# the page plays' npm packages first. SQLite's amalgamation (npm) and Recast/Detour's sources (Debian's source
# package of the desktop's release) are fetched at configure time (cmake/web.cmake).
# make serve: build-web/ on http://$(WEB_HOST):$(WEB_PORT)/ (WEB_HOST=0.0.0.0 lets a phone on the same
# network in).  make web-deps: only the installs.
WEB_PORT ?= 8080
WEB_HOST ?= 127.0.0.1
web: web-deps
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build build-web -j $(JOBS)

serve: web
	@node web/serve.mjs build-web $(WEB_PORT) $(WEB_HOST)

web-deps:
	@bash scripts/install-deps web

clean:
	rm -rf $(BUILD) build-asan build-fuzz build-web
