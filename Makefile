# make run: install what is missing, build, and run the screen saver.
# make test: install what is missing, build, and run every test but the
#   package tests, which make test-package runs (they build the package).
# make install PREFIX=...: a Release build of the program alone, installed
#   with its man page and its entries; make uninstall removes what it put.
# make deb: the Debian package glimweft_VERSION_ARCH.deb, here.
# make web: the web page in build-web/ (python3 -m http.server -d build-web).
BUILD ?= build
RELEASE_BUILD ?= build-release
WEB ?= build-web
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
CTEST_FLAGS ?=

.PHONY: setup build run test test-package install uninstall deb web clean

# Every group of packages: the program's, the tests', the bench's, the package's.
setup:
	@tools/setup.sh

build:
	@tools/setup.sh build test
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@tools/run.sh $(BUILD)/glimweft

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE package $(CTEST_FLAGS)

test-package: build
	@tools/setup.sh package
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L package $(CTEST_FLAGS)

# make install PREFIX=/usr (DESTDIR= stages it, as Debian packaging does).
# Only the build packages are needed, and no root unless PREFIX wants it.
install:
	@tools/setup.sh build
	@cmake -S . -B "$(RELEASE_BUILD)" -DCMAKE_BUILD_TYPE=Release -DGLW_TESTS=OFF >/dev/null
	@cmake --build "$(RELEASE_BUILD)" -j $(JOBS)
	@cmake --install "$(RELEASE_BUILD)" --prefix "$(PREFIX)"

# Removes the files the last make install wrote, as CMake's install manifest
# lists them (under PREFIX; give the same DESTDIR as to make install). The
# folders stay, since each of them (man1, applications, the icon theme's) is
# shared with other programs; only the program's own, the modules' folder
# (LIBDIR/glimweft), goes once it is empty.
uninstall:
	@manifest="$(RELEASE_BUILD)/install_manifest.txt"; \
	[ -f "$$manifest" ] || { echo "make uninstall: $$manifest is missing: nothing was installed from $(RELEASE_BUILD)" >&2; exit 1; }; \
	while IFS= read -r file || [ -n "$$file" ]; do rm -fv -- "$(DESTDIR)$$file"; done <"$$manifest"; \
	sed -n 's|/[^/]*$$||p' "$$manifest" | sort -u | grep '/glimweft$$' | \
	  while IFS= read -r folder; do rmdir -v --ignore-fail-on-non-empty -- "$(DESTDIR)$$folder"; done; true

deb:
	@tools/setup.sh package
	@tools/make_deb.sh

# Emscripten's JavaScript optimizer needs the acorn module, which Debian
# keeps in /usr/share/nodejs; the CMake tree lives beside the page.
web:
	@tools/setup.sh build web
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB)/cmake -DCMAKE_BUILD_TYPE=Release \
	  -DGLW_WEB_PAGE_DIR=$(abspath $(WEB)) >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB)/cmake -j $(JOBS)

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) build-deb $(WEB)
