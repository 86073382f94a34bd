# The two commands of the README: `make demo` and `make test`.
BUILD ?= build
JOBS  ?= $(shell nproc)
# Debian packages the build, the tests and the checks with independent readers need.
PACKAGES = cmake g++ make libgtest-dev libedit-dev libbenchmark-dev libboost-dev libdxflib-dev python3-ezdxf librecad clang libclang-rt-14-dev \
  pkg-config libcairo2-dev zlib1g-dev libfontconfig-dev libfreetype-dev libharfbuzz-dev fonts-dejavu-core groff imagemagick \
  libxlsxwriter-dev python3-openpyxl tmux qt6-base-dev xvfb xauth

.PHONY: deps build test test-sanitize demo desktop desktop-screenshot dialog-pictures sheet fuzz bench clean format

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -q && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -q $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole test suite again, built with the address and undefined-behaviour sanitizers.
test-sanitize: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DWENDU_SANITIZE=ON -DWENDU_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS)

# Every example script in examples/ against the shipped data, each into out/NAME.dxf and
# out/NAME.png, and all of them into the demo drawing out/demo.dxf, whose cells make
# out/demo.png.
demo: build
	mkdir -p out
	/usr/bin/python3 tools/make_demo.py $(BUILD) --out out

# The desktop window on the demo drawing (made first when it is not there).
desktop: build
	test -f out/demo.dxf || /usr/bin/python3 tools/make_demo.py $(BUILD) --out out
	$(BUILD)/wendu-desktop out/demo.dxf

# The README's picture of the window: the demo drawing's chainage cell, under a virtual screen.
desktop-screenshot: build
	test -f out/demo.dxf || /usr/bin/python3 tools/make_demo.py $(BUILD) --out out
	tools/desktop_screenshot.sh $(BUILD)/wendu-desktop out/demo.dxf doc/desktop.png --window 0,-320,270,-190

# Every dialog as the window shows it, into doc/dialogs/, under a virtual screen.
dialog-pictures: build
	test -f out/demo.dxf || /usr/bin/python3 tools/make_demo.py $(BUILD) --out out
	xvfb-run -a -s "-screen 0 1280x860x24" $(BUILD)/wendu-dialog-pictures out/demo.dxf doc/dialogs --window 0,-320,270,-190

# The sheet of the installation folder: every drawing of data/ as a block in out/sheet.dxf,
# pictured as out/sheet.png and out/sheet-wendu.pdf (A2).
sheet: build
	mkdir -p out
	$(BUILD)/make_sheet data out/sheet.dxf
	$(BUILD)/wendu plot out/sheet.dxf --out out/sheet.png --size 3000x3800
	$(BUILD)/wendu plot out/sheet.dxf --out out/sheet-wendu.pdf --size 1191x1684

# Every benchmark at three sizes, with ezdxf beside us; writes bench/README.md. Then the time
# and peak memory of plots of drawings made to be expensive to draw (a table on the terminal).
bench: build
	/usr/bin/python3 bench/make_report.py $(BUILD)
	/usr/bin/python3 bench/plot_bombs.py $(BUILD)/wendu

# Every fuzz target in turn for FUZZ_SECONDS each: fuzz/fuzz_<target>.cpp with the seeds of
# fuzz/corpus/<target>/, the inputs of earlier findings (tests/corpus/fuzz/) and
# fuzz/<target>.dict. New inputs go to build-fuzz/corpus-<target>, findings to build-fuzz/.
FUZZ_SECONDS ?= 600
FUZZ_TARGETS = dxf_reader script lin_file menu_file
fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DWENDU_FUZZ=ON -DWENDU_BENCH=OFF \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz -j $(JOBS) $(foreach t,$(FUZZ_TARGETS),--target fuzz_$(t))
	mkdir -p build-fuzz/corpus-dxf && cp -n tests/corpus/dxf/*/*.dxf build-fuzz/corpus-dxf/
	@set -e; for t in $(FUZZ_TARGETS); do \
	  seeds="fuzz/corpus/$$t"; \
	  if [ $$t = dxf_reader ]; then seeds="$$seeds build-fuzz/corpus-dxf tests/corpus/fuzz"; \
	  elif [ -d tests/corpus/fuzz/$$t ]; then seeds="$$seeds tests/corpus/fuzz/$$t"; fi; \
	  mkdir -p build-fuzz/corpus-$$t; \
	  echo "fuzz_$$t for $(FUZZ_SECONDS) s"; \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  build-fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -timeout=10 \
	    -dict=fuzz/$$t.dict -artifact_prefix=build-fuzz/fuzz_$$t- \
	    build-fuzz/corpus-$$t $$seeds </dev/null; \
	done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) build-asan build-fuzz out
