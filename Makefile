# Entry points: `make test` builds and runs every test, `make demo` bakes the default project.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
CMAKE_FLAGS ?=

.PHONY: all configure build tool test demo edit install package bench sanitize tsan fuzz win32 clean

all: build

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBREL_WERROR=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The tool and the module it loads, without the tests.
tool: configure
	cmake --build $(BUILD) -j $(JOBS) --target nimbrel nimbrel_module

demo: tool
	rm -rf out && mkdir -p out
	$(BUILD)/nimbrel bake --stop 90 --out out --settings $(BUILD)/demo-settings
	$(BUILD)/nimbrel render --frame 90 --stop 90 --size 640x480 -o out/preview.png --settings $(BUILD)/demo-settings

# The editor's window on the default project.
edit: tool
	$(BUILD)/nimbrel edit

# Installs into PREFIX (default /usr/local).
PREFIX ?= /usr/local
install: tool
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the tool, the module and their files in $(BUILD)/.
package: tool
	cd $(BUILD) && cpack -G DEB

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DNIMBREL_SANITIZE=ON -DNIMBREL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug"

# The tests that use more than one thread (the simulation's walks, the pool, the motion
# file's writer thread, a long file's flushing thread, the particle drawing, the picture
# writers), under ThreadSanitizer (build-tsan/).
tsan:
	@test -f build-tsan/CMakeCache.txt || cmake -S . -B build-tsan $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBREL_WERROR=ON -DNIMBREL_TSAN=ON -DNIMBREL_BENCH=OFF
	cmake --build build-tsan -j $(JOBS) --target test_simulation test_files test_preview
	TSAN_OPTIONS=halt_on_error=1 build-tsan/test_simulation --gtest_filter='FusedPass.*:ParallelFor.*:WholeStack.*'
	TSAN_OPTIONS=halt_on_error=1 build-tsan/test_files --gtest_filter='MotionFileTest.*:GroupRecordingTest.*:AtomicFileTest.*:PngSequenceWriter.*'
	TSAN_OPTIONS=halt_on_error=1 build-tsan/test_preview --gtest_filter='ParticleDrawerPicture.*'

# The fuzz targets alone, with what they link.
fuzz:
	@test -f build-fuzz/CMakeCache.txt || CXX=clang++ CC=clang cmake -S . -B build-fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBREL_BENCH=OFF -DNIMBREL_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets

# The Windows build (32-bit, mingw-w64) in build-win32/: the native glyph table generator
# writes the fonts' table first, then the libraries, the Win32 display and the smoke program.
WIN32_BUILD := build-win32
WIN32_TABLE := $(CURDIR)/$(WIN32_BUILD)/generated/glyph_table.cpp
win32: configure
	cmake --build $(BUILD) -j $(JOBS) --target make_glyph_table
	$(BUILD)/make_glyph_table $(WIN32_TABLE)
	@test -f $(WIN32_BUILD)/CMakeCache.txt || cmake -S . -B $(WIN32_BUILD) $(GENERATOR) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBREL_WERROR=ON -DNIMBREL_GLYPH_TABLE=$(WIN32_TABLE)
	cmake --build $(WIN32_BUILD) -j $(JOBS)

clean:
	rm -rf build build-asan build-tsan build-fuzz build-win32 out
