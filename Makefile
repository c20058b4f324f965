# make build     - Release engine alone, as build/talvik (needs only a C++20 compiler and CMake), for this
#                  processor's instruction level (TALVIK_MARCH=portable: any x86-64)
# make run       - make build, then the engine at its UCI prompt
# make test      - lints, checks the formatting, builds and runs every test (Release, clang, ASan+UBSan, TSan, games,
#                  install, Windows x86-64 under Wine, Linux aarch64 under QEMU, WebAssembly under node, the page's
#                  model under node, the page in browsers, the npm package, the release
#                  archives and the package)
# make bench     - benchmarks (Release, build/)
# make windows   - Windows x86-64 engine, as build-windows/talvik.exe (needs mingw-w64)
# make arm64     - Linux aarch64 engine, as build-arm64/talvik (needs g++-aarch64-linux-gnu)
# make install   - make build, then CMake's install rules: the engine in $(DESTDIR)$(PREFIX)/games and
#                  its manual page in $(DESTDIR)$(PREFIX)/share/man/man6
# make uninstall - removes the files of the last make install
# make fuzz      - libFuzzer targets, FUZZ_SECONDS each (default 60)
# make web       - WebAssembly engine in build-web/: talvik.js, talvik.wasm, talvik.worker.js and the
#                  node runner build-web/talvik-node (installs Debian's emscripten when missing), and the
#                  page build-web/index.html with what it loads, ready to serve as a folder
# make web-serve - make web, then serves build-web/ on http://127.0.0.1:8080/ (WEB_PORT=...)
# make npm       - the engine module of js/ with the WebAssembly engine of build-web/ as the npm package
#                  dist/talvik-<version>.tgz (the version as a semver: 4.0 is 4.0.0)
# make dist      - the release archives of the last commit in dist/ (Linux x86-64, x86-64-v3 and aarch64,
#                  Windows x86-64 and x86-64-v3: static, stripped, reproducible), its npm package, and
#                  dist/SHA256SUMS
# make deb       - the Debian package of the last commit, as dist/talvik_<version>-1_<arch>.deb, added to dist/SHA256SUMS
#
# Each build directory is always configured with the same options:
#   build/        Release, tests built only where GoogleTest and Python 3 are found
#   build-test/   Release with tests, warnings as errors
#   build-clang/  Release with clang++, engine and unit tests, warnings as errors
#   build-asan/   AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors
#   build-tsan/   ThreadSanitizer, warnings as errors
#   build-windows/, build-arm64/   cross builds of the engine alone (make windows, make arm64)
#   build-web/    WebAssembly engine, Release, through cmake/emscripten.cmake (make web)
#   build-windows-test/, build-arm64-test/   cross builds with the unit tests, warnings as errors
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
PREFIX ?= /usr/local
DESTDIR ?=

# The engine that make install copies; make test installs the one of build-test/.
TALVIK_BINARY ?= build/talvik
# The x86-64 level of build/ (make build, run, bench, install): host, portable
# or a -march value such as x86-64-v3. Every other build is portable.
TALVIK_MARCH ?= host
VERSION := $(shell bash tools/version.sh)
NPM_VERSION := $(shell bash -c '. release/preamble.sh && echo "$$release_semver"')
DEB_ARCH = $(shell dpkg --print-architecture 2>/dev/null || echo amd64)
TEST_OPTIONS = -DTALVIK_BUILD_TESTS=ON -DTALVIK_WERROR=ON -DTALVIK_MARCH=portable
# What the test builds need, installed by tools/need_packages.sh when missing.
NEED = bash tools/need_packages.sh
WEB_PORT ?= 8080
TEST_PACKAGES = /usr/include/gtest/gtest.h=libgtest-dev /usr/src/googletest=googletest python3=python3
NODE_PACKAGES = node=nodejs npm=npm

.NOTPARALLEL:
.PHONY: build run test test-lint test-format test-release test-clang test-asan test-tsan test-e2e test-install \
	test-windows test-arm64 test-wasm build-test bench install install-files uninstall fuzz windows arm64 web web-engine \
	web-serve test-page-model test-web npm test-npm dist deb test-dist test-deb clean

build:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release -DTALVIK_MARCH=$(TALVIK_MARCH)
	$(CMAKE) --build build -j $(JOBS) --target talvik

run: build
	./build/talvik

test: test-lint test-format test-release test-clang test-asan test-tsan test-e2e test-install test-windows test-arm64 \
	test-wasm test-page-model test-web test-npm test-dist test-deb

# Every tracked JavaScript file through ESLint and Prettier (pinned in tools/lint/), every shell script through
# shellcheck, every Python file through pyflakes and black (installed when missing).
test-lint:
	bash tools/lint/lint.sh

# Every tracked C++ file as clang-format 14 lays it out (installed when missing).
test-format:
	bash tests/format/check_format.sh

build-test:
	$(NEED) $(TEST_PACKAGES) valgrind=valgrind
	$(CMAKE) -S . -B build-test -DCMAKE_BUILD_TYPE=Release $(TEST_OPTIONS)
	$(CMAKE) --build build-test -j $(JOBS)

test-release: build-test
	cd build-test && ctest --output-on-failure -j $(JOBS)

# Another compiler's warnings and code generation: the engine and the unit tests.
test-clang:
	$(NEED) $(TEST_PACKAGES) clang++=clang
	$(CMAKE) -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ $(TEST_OPTIONS)
	$(CMAKE) --build build-clang -j $(JOBS) --target talvik talvik_unit_tests
	cd build-clang && ctest --output-on-failure -j $(JOBS) -L unit

test-asan:
	$(NEED) $(TEST_PACKAGES)
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIK_SANITIZE=address,undefined $(TEST_OPTIONS)
	$(CMAKE) --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

test-tsan:
	$(NEED) $(TEST_PACKAGES) $(NODE_PACKAGES)
	$(CMAKE) -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIK_SANITIZE=thread $(TEST_OPTIONS)
	$(CMAKE) --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L threads
	cd tests/e2e && npm ci --no-audit --no-fund && TSAN_OPTIONS=halt_on_error=1 node run_games.js ../../build-tsan/talvik --quick

test-e2e: build-test
	$(NEED) $(NODE_PACKAGES)
	cd tests/e2e && npm ci --no-audit --no-fund && node run_games.js ../../build-test/talvik

# make install and make uninstall into a scratch DESTDIR, and the manual page through groff.
test-install: build-test
	$(NEED) groff=groff-base
	bash tests/install/check_install.sh build-test/talvik

# The cross targets' unit tests under their emulator, and their output
# compared with that of build-test/ (installs the cross tools when missing).
test-windows: build-test
	JOBS=$(JOBS) bash tests/cross/run_cross.sh windows build-test/talvik

test-arm64: build-test
	JOBS=$(JOBS) bash tests/cross/run_cross.sh arm64 build-test/talvik

# The WebAssembly engine under node against build-test/: the cross session,
# the Hash sizes a 32-bit build refuses, fatal input and a closed output, its
# worker pool and two games.
test-wasm: build-test web-engine
	$(NEED) $(NODE_PACKAGES)
	bash tests/wasm/run_wasm.sh build-test/talvik

# The archives' members, linking and stripping, the session through each
# engine (Wine, qemu-aarch64 without the target's libraries), SHA256SUMS, and
# a second build of the Linux x86-64 archive elsewhere, the same bytes.
test-dist: build-test dist
	JOBS=$(JOBS) bash tests/release/check_dist.sh dist build-test/talvik

# lintian, the package's files, and the session through its engine.
test-deb: build-test deb
	bash tests/release/check_deb.sh dist/talvik_$(VERSION)-1_$(DEB_ARCH).deb build-test/talvik

# CMake reads a toolchain file only when it first configures a build
# directory: it is passed then alone (given again, it would go unused).
toolchain = $(if $(wildcard $(1)/CMakeCache.txt),,-DCMAKE_TOOLCHAIN_FILE=$(2))

windows:
	$(CMAKE) -S . -B build-windows $(call toolchain,build-windows,cmake/mingw-w64.cmake) -DCMAKE_BUILD_TYPE=Release -DTALVIK_BUILD_TESTS=OFF \
		-DTALVIK_MARCH=portable
	$(CMAKE) --build build-windows -j $(JOBS)

arm64:
	$(CMAKE) -S . -B build-arm64 $(call toolchain,build-arm64,cmake/aarch64-linux-gnu.cmake) -DCMAKE_BUILD_TYPE=Release -DTALVIK_BUILD_TESTS=OFF
	$(CMAKE) --build build-arm64 -j $(JOBS)

# The engine as WebAssembly (Debian's emscripten and node installed when missing).
web-engine:
	$(NEED) emcc=emscripten node=nodejs
	$(CMAKE) -S . -B build-web $(call toolchain,build-web,cmake/emscripten.cmake) -DCMAKE_BUILD_TYPE=Release -DTALVIK_BUILD_TESTS=OFF
	$(CMAKE) --build build-web -j $(JOBS)

# The page beside the engine (its npm dependencies pinned in web/package-lock.json).
web: web-engine
	$(NEED) $(NODE_PACKAGES)
	bash web/copy_page.sh build-web

# build-web/ on http://127.0.0.1:$(WEB_PORT)/ with the two cross-origin isolation headers.
web-serve: web
	node web/serve.js build-web $(WEB_PORT)

# The page's model under node, without a browser: its move tree, PGN, clocks,
# stored state, and the positions it refuses, refused by build-test/ too.
test-page-model: build-test
	$(NEED) $(NODE_PACKAGES)
	cd web && npm ci --no-audit --no-fund
	TALVIK_NATIVE=build-test/talvik node --test tests/web/model_test.mjs tests/web/review_test.mjs tests/web/refusals_test.mjs

# The page in headless Chromium, then in Firefox ESR through WebDriver BiDi (both installed when
# missing, with a font for the screenshots).
test-web: web build-test
	$(NEED) $(NODE_PACKAGES) chromium=chromium firefox-esr=firefox-esr \
		/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf=fonts-dejavu-core
	cd tests/web && npm ci --no-audit --no-fund && node page_test.js ../../build-web ../../build-test/talvik chromium
	cd tests/web && node page_test.js ../../build-web ../../build-test/talvik firefox

# Built from the last commit, in build-dist/ and build-deb/.
# The npm package from this tree and build-web/ (release/npm.sh; make dist builds its own from the last commit).
npm: web-engine
	$(NEED) $(NODE_PACKAGES)
	bash release/npm.sh dist build-web

# The module's reading of UCI lines, and the package installed offline into an empty project: its node
# script gives build-test/'s node counts, a minimal page in headless Chromium a move, tsc (pinned in
# tests/npm/) takes its declarations, and a fatal value rejects what was pending.
test-npm: npm build-test
	$(NEED) $(NODE_PACKAGES) chromium=chromium
	cd tests/npm && npm ci --no-audit --no-fund
	TALVIK_TARBALL=dist/talvik-$(NPM_VERSION).tgz TALVIK_NATIVE=build-test/talvik node --test tests/npm/uci_info_test.mjs \
		tests/npm/package_test.mjs

dist:
	JOBS=$(JOBS) bash release/dist.sh dist

deb:
	bash release/deb.sh dist

# The libFuzzer targets, built by CMake with clang (TALVIK_FUZZ=ON), then run
# FUZZ_SECONDS each (default 60) by run_fuzz.sh.
FUZZ_TARGETS = fen movetext san uci
fuzz:
	$(NEED) clang++=clang
	$(NEED) "$$(clang++ -print-runtime-dir)/libclang_rt.fuzzer-$$(uname -m).a=libclang-rt-dev"
	$(CMAKE) -S . -B build-libfuzzer -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTALVIK_FUZZ=ON
	$(CMAKE) --build build-libfuzzer -j $(JOBS) --target $(FUZZ_TARGETS:%=fuzz_%)
	FUZZ_BUILD=build-libfuzzer bash tests/fuzz/run_fuzz.sh $(FUZZ_TARGETS)

bench:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release -DTALVIK_MARCH=$(TALVIK_MARCH)
	$(CMAKE) --build build -j $(JOBS) --target talvik talvik_benches
	@for b in build/bench_*; do [ -x "$$b" ] && "$$b"; done

# CMake's install rules of the build folder of TALVIK_BINARY, without a build
# (make test installs its own engine with it); the files installed are listed
# in that folder's install_manifest.txt, which make uninstall reads.
TALVIK_BUILD_DIR = $(patsubst %/,%,$(dir $(TALVIK_BINARY)))
install-files:
	DESTDIR="$(DESTDIR)" $(CMAKE) --install $(TALVIK_BUILD_DIR) --prefix $(PREFIX)

install: build install-files

# Removes under DESTDIR what the last make install of TALVIK_BINARY's build
# folder installed (its manifest lists the paths under the prefix).
uninstall:
	@[ -f $(TALVIK_BUILD_DIR)/install_manifest.txt ] || \
		{ echo "nothing to uninstall: $(TALVIK_BUILD_DIR)/install_manifest.txt is missing" >&2; exit 1; }
	sed 's|^|$(DESTDIR)|' $(TALVIK_BUILD_DIR)/install_manifest.txt | xargs -d '\n' rm -f --

clean:
	rm -rf build build-test build-clang build-asan build-tsan build-windows build-arm64 build-windows-test build-arm64-test \
		build-web build-npm build-dist build-dist-check build-deb build-deb-check dist build-libfuzzer
