# make run   - Release build, then the engine at its UCI prompt
# make test  - builds and runs every test (Release, ASan+UBSan, TSan, games)
# make build - Release engine alone, as build/talvik
# make bench - benchmarks (Release)
# make fuzz  - libFuzzer targets, FUZZ_SECONDS each (default 60)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake

.NOTPARALLEL:
.PHONY: build run test test-release test-asan test-tsan test-e2e bench fuzz clean

build:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build -j $(JOBS)

run: build
	./build/talvik

test: test-release test-asan test-tsan test-e2e

test-release: build
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan:
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIK_SANITIZE=address,undefined
	$(CMAKE) --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

test-tsan:
	$(CMAKE) -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIK_SANITIZE=thread
	$(CMAKE) --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L threads
	cd tests/e2e && npm ci --no-audit --no-fund --silent && TSAN_OPTIONS=halt_on_error=1 node run_games.js ../../build-tsan/talvik --quick

test-e2e: build
	cd tests/e2e && npm ci --no-audit --no-fund --silent && node run_games.js ../../build/talvik

# FUZZ_SECONDS per target (default 60); builds with clang and libFuzzer.
fuzz:
	bash tests/fuzz/run_fuzz.sh

bench: build
	@for b in build/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build build-asan build-tsan
