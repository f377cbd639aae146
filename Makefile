# make play: install, build the game, open it.  make test: install, build everything, run every test.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: play test build configure deps bench asan clean crash-long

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

asan: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLANEHOLD_SANITIZE=ON -DLANEHOLD_BENCH=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS)

# The long kill run: every write position of the crash play and 500 random kills (about two minutes).
crash-long: build
	@bash tools/crash/crash-harness.sh $(BUILD)/lanehold $(BUILD)/lanehold-savecheck $(BUILD)/crash-long --every-write --random 500 --seed $${SEED:-1}

clean:
	rm -rf $(BUILD) build-asan
