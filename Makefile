# Entry points: `make sixfall` (or fivefall, quintolin) and `make test`. Both install what is
# missing from Debian's packages first, so a fresh machine needs nothing else.

# Enough to build and play the games.
PLAY_PACKAGES := cmake make g++ pkg-config libsdl2-dev libx11-dev libxrender-dev zlib1g-dev console-data
# `make install` adds libpng, with which the icons are drawn at build time, and `make package`
# dpkg-shlibdeps, which finds the libraries the package depends on.
INSTALL_PACKAGES := $(PLAY_PACKAGES) libpng-dev
PACKAGE_PACKAGES := $(INSTALL_PACKAGES) dpkg-dev
# The tools, the tests and the checks of the package need the rest.
PACKAGES := $(PACKAGE_PACKAGES) libgtest-dev libgmock-dev xvfb x11-xkb-utils x11-utils openbox \
            xdotool imagemagick faketime clang-format clang-tidy shellcheck desktop-file-utils man-db \
            lintian appstream emscripten node-terser nodejs chromium
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
BUILD := build
ASAN_BUILD := build-asan
# The browser build: Emscripten's tree, and the static site it puts together.
WEB_BUILD := build-wasm
WEB_SITE := build-web
WEB_PORT := 8000
# Debian's Emscripten takes its JavaScript helpers (acorn) from Debian's node modules.
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs
# What the site needs: the converter of the console fonts and the icon painter (libpng) are
# built for this machine; terser shortens Emscripten's JavaScript; node finishes the site (hashed
# names, compressed copies) and serves it.
WEB_PACKAGES := cmake make g++ zlib1g-dev libpng-dev console-data emscripten node-terser nodejs python3

.PHONY: all deps build build-asan sixfall fivefall quintolin test soak clean install package
.PHONY: bench bench-web web web-serve

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAMES_BUILD_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DGAMES_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The three games in the browser: a static site in $(WEB_SITE) (a start page, a page per game).
web:
	@$(MAKE) --no-print-directory deps PACKAGES="$(WEB_PACKAGES)"
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DGAMES_WEB_SITE_DIR=$(CURDIR)/$(WEB_SITE)
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

web-serve: web
	@python3 -c "import socket; s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(('127.0.0.1', $(WEB_PORT)))" 2>/dev/null || \
	  { echo "Port $(WEB_PORT) is in use; another one: make web-serve WEB_PORT=8001" >&2; exit 1; }
	exec node tools/serve_site.mjs --site $(WEB_SITE) --port $(WEB_PORT)

# A build folder for playing and installing: without GoogleTest and the tests, unless it was set
# up for them already (then it keeps them).
define configure_for_playing
	@if [ -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD); \
	else cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAMES_BUILD_TESTS=OFF; fi
endef

# Only what the game needs is installed and built, so the first start is quick. The game runs in
# the folder its menu entry uses, not in the clone, and the launcher says which.
sixfall fivefall quintolin:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PLAY_PACKAGES)"
	$(configure_for_playing)
	cmake --build $(BUILD) -j $(JOBS) --target $@
	@exec $(BUILD)/bin/start-from-menu $@

# The games, their menu entries, icons, manual pages and software-centre entries under PREFIX
# (DESTDIR is honoured), built as you; the files are copied through sudo when the folder they go
# to is not yours to write (under /usr/local it is root's).
PREFIX ?= /usr/local
install:
	@$(MAKE) --no-print-directory deps PACKAGES="$(INSTALL_PACKAGES)"
	$(configure_for_playing)
	cmake --build $(BUILD) -j $(JOBS) --target installed_files
	@target="$(DESTDIR)$(PREFIX)"; while [ ! -e "$$target" ]; do target=$$(dirname -- "$$target"); done; \
	sudo=""; [ -w "$$target" ] || sudo="$(SUDO)"; \
	echo "$$sudo env DESTDIR=\"$(DESTDIR)\" cmake --install $(BUILD) --prefix \"$(PREFIX)\""; \
	$$sudo env DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, in $(BUILD)/package.
package:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGE_PACKAGES)"
	$(configure_for_playing)
	cmake --build $(BUILD) -j $(JOBS) --target installed_files
	cd $(BUILD) && cpack -G DEB

# Every test in the normal and in the sanitizer build. The window tests (under Xvfb) run there
# without leak detection: the system's display libraries (libdbus) leak a few bytes at exit.
# The browser tests (Playwright from npm, Debian's Chromium) run against the web site, once.
test: build build-asan web
	@if [ -f tests/web/package.json ]; then \
	  cd tests/web && if [ -f package-lock.json ]; then \
	    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund; \
	  else PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --no-audit --no-fund; fi; \
	fi
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) -LE 'window|web'
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) -L window

# Random keys through the three games for SECONDS in the sanitizer build, then KILLS kills of the
# games around their saves. Each prints keys, games, peak memory (first against last minute) and
# faults, and keeps every fault's reproducing script under $(ASAN_BUILD)/soak-faults. Both phases
# run whatever the first finds; the target fails when either found a fault.
SECONDS ?= 600
KILLS ?= 300
soak: build-asan
	@cd $(ASAN_BUILD) || exit 1; keys=0; kills=0; \
	ASAN_OPTIONS=detect_leaks=1 ./bin/fuzz_games --seconds $(SECONDS) --faults soak-faults || keys=$$?; \
	ASAN_OPTIONS=detect_leaks=1 ./bin/fuzz_games --kill-saves $(KILLS) --faults soak-faults || kills=$$?; \
	echo "soak: key phase $$([ $$keys = 0 ] && echo clean || echo "FAULTS (exit $$keys)"),"\
	  "kill phase $$([ $$kills = 0 ] && echo clean || echo "FAULTS (exit $$kills)")"; \
	[ $$keys = 0 ] && [ $$kills = 0 ]

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB_BUILD) $(WEB_SITE)

# Speed and memory in a real window and headless, beside a peer game (LTris); not part of `make
# test`: it takes minutes and wants a quiet machine. Only the programs it runs are built.
BENCH_PACKAGES := ltris libxtst-dev linux-perf
BENCH_TARGETS := sixfall fivefall quintolin headless_bench replay platform_bench delay_probe window_watch key_frame_probe
bench:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(BENCH_PACKAGES)"
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target $(BENCH_TARGETS)
	tools/bench.sh $(BUILD)

# The browser pages' size (as sent, brotli-compressed) and the time to their first frame in
# headless Chromium, over loopback beside a bare canvas page and on an emulated slow link.
bench-web: web
	@$(MAKE) --no-print-directory deps PACKAGES="chromium"
	cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
	node tools/web_bench.mjs --site $(WEB_SITE)
