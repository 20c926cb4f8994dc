# Entry points: `make sixfall` (or fivefall, quintolin) and `make test`. Both install what is
# missing from Debian's packages first, so a fresh machine needs nothing else.

PACKAGES := cmake make g++ pkg-config libsdl2-dev libx11-dev libxrender-dev libpng-dev zlib1g-dev libgtest-dev \
            libgmock-dev console-data xvfb x11-xkb-utils xdotool imagemagick \
            clang-format clang-tidy shellcheck
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
BUILD := build
ASAN_BUILD := build-asan

.PHONY: all deps build build-asan sixfall fivefall quintolin test clean
.PHONY: bench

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
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DGAMES_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

sixfall fivefall quintolin: build
	@if [ -x $(BUILD)/bin/$@ ]; then exec $(BUILD)/bin/$@; \
	else echo "$@ is not built yet: this game does not exist in this version."; exit 1; fi

# Every test in the normal and in the sanitizer build. The window tests (under Xvfb) run there
# without leak detection: the system's display libraries (libdbus) leak a few bytes at exit.
test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) -LE window
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) -L window

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
