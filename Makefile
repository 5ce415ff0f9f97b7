# Two commands on a fresh Debian 12 machine: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# ctest runs one test more than there are jobs: the window tests spend much of their time waiting on
# the host's timers and the replayed voyage, which would leave a core idle.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 1 )))
CMAKE_FLAGS ?=
# `make test` builds in a directory of its own without debug information, so that switching between
# `make run` and `make test` rebuilds nothing.
TEST_BUILD_DIR ?= build-test
TEST_CMAKE_FLAGS = -DECS_DEBUG_INFO=none

.PHONY: deps configure build run test check test-config test-jobs bench test-asan test-tsan fuzz fuzz-run qmllint clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Starts the stand-in host with the module; under Xvfb when no display is there. The own ship
# sails the bundled voyage into the harbour unless RUN_ARGS says otherwise.
RUN_ARGS ?= --scenario platform/sensors/scenarios/tarnvik-approach.json
run: build
	bash scripts/run-host.sh $(BUILD_DIR) $(RUN_ARGS) $(ARGS)

test:
	$(MAKE) check BUILD_DIR=$(TEST_BUILD_DIR) CMAKE_FLAGS="$(TEST_CMAKE_FLAGS) $(CMAKE_FLAGS)"

# Builds and runs every test in BUILD_DIR as it is configured.
check: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS)

# The configuration `make test` uses; scripts/build-profile.sh reads it.
test-config:
	@echo -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(TEST_CMAKE_FLAGS)

# The ctest jobs `make check` runs for JOBS build jobs; scripts/build-profile.sh reads it.
test-jobs:
	@echo $(TEST_JOBS)

bench:
	$(MAKE) build BUILD_DIR=build-bench BUILD_TYPE=Release CMAKE_FLAGS="-DECS_BUILD_BENCH=ON -DECS_BUILD_TESTS=OFF"
	bash scripts/run-benchmarks.sh build-bench

# Under a sanitizer every test is slower and more of it computes: one test per job.
test-asan:
	$(MAKE) check TEST_JOBS=$(JOBS) BUILD_DIR=build-asan BUILD_TYPE=Debug CMAKE_FLAGS="-DECS_SANITIZE=address -DECS_DEBUG_INFO=lines"

test-tsan:
	$(MAKE) check TEST_JOBS=$(JOBS) BUILD_DIR=build-tsan BUILD_TYPE=Debug CMAKE_FLAGS="-DECS_SANITIZE=thread -DECS_DEBUG_INFO=lines"

# libFuzzer harnesses, built with clang; `make fuzz-run FUZZ_RUNS=10000000` runs each over its seeds.
FUZZ_RUNS ?= 100000
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DECS_BUILD_FUZZ=ON -DECS_BUILD_TESTS=OFF -DECS_SANITIZE=fuzzer
	cmake --build build-fuzz -j $(JOBS) --target ecs_fuzzers

fuzz-run: fuzz
	bash scripts/run-fuzzers.sh build-fuzz $(FUZZ_RUNS)

clean:
	rm -rf build build-test build-bench build-asan build-tsan build-fuzz
