# make run: install what is missing, build, and run the screen saver.
# make test: install what is missing, build, and run every test.
# make install PREFIX=...: install the program, its man page and its entries.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
CTEST_FLAGS ?=

.PHONY: setup build run test install clean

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

clean:
	rm -rf $(BUILD)
