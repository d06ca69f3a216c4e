# make run: install what is missing, build, and run the screen saver.
# make test: install what is missing, build, and run every test.
# make install PREFIX=...: install the program, its man page and its entries.
# make web: the web page in build-web/ (python3 -m http.server -d build-web).
BUILD ?= build
WEB ?= build-web
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
CTEST_FLAGS ?=

.PHONY: setup build run test install web clean

setup:
	@tools/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@tools/run.sh $(BUILD)/glimweft

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

# make install PREFIX=/usr (DESTDIR= stages it, as Debian packaging does).
install: build
	@cmake --install "$(BUILD)" --prefix "$(PREFIX)"

# Emscripten's JavaScript optimizer needs the acorn module, which Debian
# keeps in /usr/share/nodejs; the CMake tree lives beside the page.
web: setup
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB)/cmake -DCMAKE_BUILD_TYPE=Release \
	  -DGLW_WEB_PAGE_DIR=$(abspath $(WEB)) >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB)/cmake -j $(JOBS)

clean:
	rm -rf $(BUILD) $(WEB)
