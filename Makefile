# Zephyra: `make run` plays the demo, `make test` runs the whole suite. Each sets itself up.
BUILD      ?= build
JOBS       ?= $(shell nproc)
RUN_DIR    ?= run
ARGS       ?=
PREFIX     ?= /usr/local
PREVIEW    ?= preview.png
PREVIEW_RESOLUTION ?= 2
PREVIEW_BOX ?= 256
BENCH_THREADS ?=

PACKAGES := cmake make g++ pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev \
            libbenchmark-dev libopenmpt-dev clang libclang-rt-14-dev xvfb xauth \
            lintian xdotool openbox time
# The web page: Emscripten (whose optimizer needs acorn) and the browser its tests drive.
PACKAGES += emscripten node-acorn chromium nodejs
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
# Debian's node modules, where Emscripten finds acorn.
export NODE_PATH := /usr/share/nodejs

.PHONY: all deps configure build run test bench sanitize tsan fuzz install package preview clean web serve-web web-test-deps bench-web

all: build

deps:
	@scripts/install-deps.sh $(PACKAGES)

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DZEPHYRA_WEB_SITE=$(abspath $(WEB_BUILD))/site > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# With a display the desktop program runs; without one the headless host plays the whole demo
# and says where it wrote the trace, the sound and a few screenshots.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/zephyra $(ARGS); \
	else \
	  echo "zephyra: no display here; playing the demo with the headless host instead"; \
	  mkdir -p $(RUN_DIR) && \
	  $(BUILD)/zephyra --headless --trace $(RUN_DIR)/trace.txt --wav $(RUN_DIR)/zephyra.wav \
	    --shot-dir $(RUN_DIR) --shots 2,10,30,60,90,120,150,180,210,240,270 $(ARGS) && \
	  echo "zephyra: trace, sound and screenshots are in $(RUN_DIR)/"; \
	fi

test: build web web-test-deps
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900

# The demo as a static site in $(WEB_BUILD)/site: the page, the WebAssembly program and its data.
web: build
	@[ -f $(WEB_BUILD)/CMakeCache.txt ] || emcmake cmake -S web -B $(WEB_BUILD) -DZEPHYRA_NATIVE_BUILD=$(abspath $(BUILD)) > /dev/null 2>&1 \
	  || emcmake cmake -S web -B $(WEB_BUILD) -DZEPHYRA_NATIVE_BUILD=$(abspath $(BUILD))
	@cmake --build $(WEB_BUILD) -j $(JOBS)

serve-web: web
	@echo "zephyra: the page is at http://localhost:$(WEB_PORT)/ (Ctrl+C stops the server)"
	@cd $(WEB_BUILD)/site && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# The page's size, first frame and 3D frame time in Chromium beside the native program's.
bench-web: web web-test-deps
	@node bench/web_page.js $(WEB_BUILD)/site $(BUILD)/zephyra

# The browser tests' driver, pinned by tests/web/package-lock.json.
web-test-deps: tests/web/node_modules/.package-lock.json
tests/web/node_modules/.package-lock.json: tests/web/package.json tests/web/package-lock.json
	@cd tests/web && npm ci --no-audit --no-fund --silent

bench: build
	@$(BUILD)/bench/zephyra_bench
	@$(BUILD)/bench/zephyra_frame_table $(BENCH_THREADS)
	@$(BUILD)/bench/zephyra_sort_table
	@scripts/bench-program.sh $(BUILD)

# The same suite built with the address and undefined-behaviour sanitizers.
sanitize: deps
	@cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHYRA_SANITIZE=ON -DZEPHYRA_BENCH=OFF > /dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS)
	@cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=0 ZEPHYRA_DEMO_RESOLUTIONS="1 2" \
	  ctest --output-on-failure -j $(JOBS) --timeout 1800

# The engine's and the worker pool's tests built with the thread sanitizer (only those: the rest of
# the suite runs on one thread).
tsan: deps
	@cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHYRA_TSAN=ON -DZEPHYRA_BENCH=OFF > /dev/null
	@cmake --build $(BUILD)-tsan -j $(JOBS) --target zephyra_thread_tests
	@TSAN_OPTIONS=halt_on_error=1 $(BUILD)-tsan/tests/zephyra_thread_tests

# libFuzzer targets for every reader of outside data, each run for FUZZ_SECONDS, FUZZ_JOBS at once.
FUZZ_SECONDS ?= 20
FUZZ_JOBS ?= 2
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHYRA_FUZZ=ON \
	  -DZEPHYRA_SANITIZE=ON -DZEPHYRA_BENCH=OFF > /dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_targets
	@scripts/run-fuzzers.sh $(BUILD)-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The program, its tools, man page, desktop entry and icons under PREFIX (DESTDIR is honoured).
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the same files, installed under /usr.
package: build
	@cd $(BUILD) && cpack -G DEB > /dev/null && echo "zephyra: package $$(pwd)/$$(ls -t zephyra_*.deb | head -n 1)"

# A contact sheet of the whole demo: a few shots of every scene at PREVIEW_RESOLUTION.
preview: build
	@scripts/preview.sh $(BUILD) $(PREVIEW_RESOLUTION) $(PREVIEW) $(PREVIEW_BOX)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz $(BUILD)-tsan
	rm -rf $(WEB_BUILD)
